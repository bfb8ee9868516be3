#pragma once
// The data asset listing the active languages ("Active Languages" in assets/resources):
//   {"activeLanguagesList": ["English", "Russian", "German"]}
// Entries are system language names (SystemInfo::LanguageNames()).
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/json/JsonRecord.h"
#include "platform/json/Result.h"

namespace tb {

struct ActiveLanguagesSO {
  static constexpr std::string_view kAssetName = "Active Languages";

  std::vector<std::string> activeLanguagesList;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"activeLanguagesList", &ActiveLanguagesSO::activeLanguagesList}};
  }

  // Reads the data asset. A missing or malformed asset is an error naming the file; entries that
  // are not system language names are dropped, each with an error naming the file and position.
  static Result<ActiveLanguagesSO> Load(std::string_view assetName = kAssetName);
};

}  // namespace tb
