#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace tb {

// A parsed template file: shared and immutable.
struct PrefabData {
  std::string name;
  std::string file;
  nlohmann::json root;
};

}  // namespace tb
