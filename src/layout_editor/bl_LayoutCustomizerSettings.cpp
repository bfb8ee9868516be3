/*
 * Loads the look settings from their JSON asset at most once and answers later requests from
 * memory. Both accessors share one cache: Current() goes through Instance(), so whichever is
 * called first triggers the load.
 */
#include "layout_editor/bl_LayoutCustomizerSettings.h"

#include <optional>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {
struct Cache {
  bool tried = false;
  std::optional<bl_LayoutCustomizerSettings> settings;
};
Cache& C() {
  static Cache c;
  return c;
}
}  // namespace

const bl_LayoutCustomizerSettings* bl_LayoutCustomizerSettings::Instance() {
  Cache& c = C();
  if (!c.tried) {
    // Set before the attempt, so a failed load is neither repeated nor logged again on later
    // calls.
    c.tried = true;
    Result<std::filesystem::path> path = Paths::DataAssetPath(kAssetName);
    std::error_code ec;
    if (path && std::filesystem::exists(*path, ec)) {
      Result<std::string> text = ReadTextFile(*path, size_t(1) << 16);
      bl_LayoutCustomizerSettings settings;
      Result<void> read = text ? FromJson(*text, settings) : Result<void>(Failure{text.error()});
      // Parsing fills a local first, so a record that fails halfway never reaches the cache.
      if (read) c.settings = settings;
      else log::Error("{}: {}", path->string(), read.error());
    } else if (!path) {
      log::Error("data asset \"{}\": {}", kAssetName, path.error());
    }
  }
  return c.settings ? &*c.settings : nullptr;
}

const bl_LayoutCustomizerSettings& bl_LayoutCustomizerSettings::Current() {
  static const bl_LayoutCustomizerSettings kDefaults;
  const bl_LayoutCustomizerSettings* s = Instance();
  return s ? *s : kDefaults;
}

// Destroys the loaded settings, so pointers and references to them must not be kept across this
// call.
void bl_LayoutCustomizerSettings::ResetForTests() { C() = Cache{}; }

}  // namespace tb
