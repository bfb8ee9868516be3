#pragma once
// The skin catalogue: one container per skinnable model, in catalogue order. The containers are
// shared with the models they were authored on.
#include <memory>
#include <vector>

#include "skins/SkinsContainer.h"

namespace tb {

struct SkinsData {
  std::vector<std::shared_ptr<SkinsContainer>> containers;
};

}  // namespace tb
