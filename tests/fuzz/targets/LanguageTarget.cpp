/*
 * Writes the input over the language file in the process's temporary assets folder, then runs the
 * lookups on it: loading by key, loading by key and title, the check for a value and a walk over
 * the listed keys.
 */
#include <fstream>
#include <string>

#include "FuzzFolders.h"
#include "Targets.h"
#include "localization/Language.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"

namespace tb::fuzz {

int Language(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  // The static initializer runs on the first input only; later inputs reuse the same folders and
  // chosen language.
  static const bool once = [] {
    Paths::SetAssetsDir(FuzzRoot() / "assets");
    Paths::SetDataDir(FuzzRoot() / "data");
    tb::Language::SetLanguage("English");
    return true;
  }();
  (void)once;
  {
    // Truncation drops the previous input, and the end of this block closes the stream, so the
    // bytes are written out before the first lookup.
    std::ofstream out(FuzzRoot() / "assets" / "streaming" / std::string(tb::Language::jsonFileName),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  // Keys the seeds use, an empty key and one that names no member.
  for (const char* key : {"menu.play", "menu", "", "missing"}) {
    (void)tb::Language::LoadJson(key);
    (void)tb::Language::LoadJson(key, "Title");
    (void)tb::Language::HasValue(key);
  }
  tb::Language::SetActiveLanguagesList({"English", "Russian"});
  for (const std::string& key : tb::Language::GetAllKeys()) (void)tb::Language::GetKeyValue("Russian", key);
  return 0;
}

}  // namespace tb::fuzz
