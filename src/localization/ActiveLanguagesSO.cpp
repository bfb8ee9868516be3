/*
 * Turns the JSON asset into a checked list: the path is resolved, the text read and parsed into
 * the record, and then just the names the system knows are kept. A failure in one of the first
 * three steps ends the load with an error, while an unknown name costs only its own entry.
 */
#include "localization/ActiveLanguagesSO.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SystemInfo.h"

namespace tb {

Result<ActiveLanguagesSO> ActiveLanguagesSO::Load(std::string_view assetName) {
  Result<std::filesystem::path> path = Paths::DataAssetPath(assetName);
  if (!path) return Fail("data asset \"{}\": {}", assetName, path.error());
  Result<std::string> text = ReadTextFile(*path, size_t(1) << 20);
  if (!text) return Failure{text.error()};
  ActiveLanguagesSO asset;
  if (Result<void> read = FromJson(*text, asset); !read) return Fail("{}: {}", path->string(), read.error());

  const auto names = SystemInfo::LanguageNames();
  std::vector<std::string> known;
  for (size_t i = 0; i < asset.activeLanguagesList.size(); ++i) {
    const std::string& name = asset.activeLanguagesList[i];
    // The match is exact, letter case included. Duplicates pass through here;
    // LanguageConfiguration::Awake drops them.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      log::Error("{}: activeLanguagesList[{}]: \"{}\" is not a system language; left out", path->string(), i, name);
      continue;
    }
    known.push_back(name);
  }
  asset.activeLanguagesList = std::move(known);
  return asset;
}

}  // namespace tb
