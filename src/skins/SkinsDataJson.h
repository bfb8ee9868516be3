#pragma once
// The records of the skin save file, in file order:
//   {"containers":[{"skins":[{"skinName":"Desert","isOpened":true}],"containerName":"Light",
//                   "currentSkin":"Desert"}]}
// Absent members read as the defaults below; unknown members are ignored.
#include <string>
#include <tuple>
#include <vector>

#include "platform/json/JsonRecord.h"

namespace tb {

struct SkinJson {
  std::string skinName;
  bool isOpened = false;
  static constexpr auto Fields() {
    return std::tuple{JsonField{"skinName", &SkinJson::skinName}, JsonField{"isOpened", &SkinJson::isOpened}};
  }
};

struct SkinsContainerJson {
  std::vector<SkinJson> skins;
  std::string containerName;
  // skinName of the worn skin; "" when the container has none.
  std::string currentSkin;
  static constexpr auto Fields() {
    return std::tuple{JsonField{"skins", &SkinsContainerJson::skins},
                      JsonField{"containerName", &SkinsContainerJson::containerName},
                      JsonField{"currentSkin", &SkinsContainerJson::currentSkin}};
  }
};

struct SkinsDataJson {
  std::vector<SkinsContainerJson> containers;
  static constexpr auto Fields() { return std::tuple{JsonField{"containers", &SkinsDataJson::containers}}; }
};

}  // namespace tb
