/*
 * Loads the advert unit identifiers from a JSON asset and caches them in gUnits. Get fills the
 * cache on demand, Load does the reading and checking, and Reload empties the cache so that the
 * next Get reads the file again.
 */
#include "economy/AdvertUnits.h"

#include <optional>

#include "platform/json/JsonValue.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {
std::optional<AdvertUnits> gUnits;

Result<AdvertUnits> Load() {
  Result<std::filesystem::path> file = Paths::DataAssetPath("AdvertUnits");
  if (!file) return Failure{file.error()};
  Result<std::string> text = ReadTextFile(*file);
  if (!text) return Failure{text.error()};
  Result<JsonValue> document = ParseJsonDocument(*text);
  if (!document) return Fail("{}: {}", file->string(), document.error());
  if (!document->IsObject()) return Fail("{}: expected an object", file->string());
  // Starts from the built-in defaults, so a member absent from the file keeps its default.
  AdvertUnits units;
  for (const JsonMember& m : document->members()) {
    std::string* target = m.name == "interstitialUnitId" ? &units.interstitialUnitId
                          : m.name == "rewardedUnitId"   ? &units.rewardedUnitId
                                                         : nullptr;
    // One unknown or invalid member rejects the whole file, including members already read.
    if (!target) return Fail("{}: unknown member \"{}\"", file->string(), m.name);
    const std::optional<std::string_view> id = m.value.GetString();
    if (!id || id->empty()) return Fail("{}: {}: expected a unit identifier", file->string(), m.name);
    *target = std::string(*id);
  }
  return units;
}
}  // namespace

// The reference points into the cache, so it must not be kept across Reload.
const AdvertUnits& AdvertUnits::Get() {
  if (!gUnits) {
    Result<AdvertUnits> loaded = Load();
    if (!loaded) log::Error("advert units: {}; the default units are used", loaded.error());
    // Defaults are cached after a failure too, which keeps later calls from reading and logging
    // again.
    gUnits = loaded ? *loaded : AdvertUnits{};
  }
  return *gUnits;
}

void AdvertUnits::Reload() { gUnits.reset(); }

}  // namespace tb
