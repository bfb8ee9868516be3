/*
 * Loads the fuzzed bytes as the ActiveLanguagesSO asset and traps if an accepted list keeps a name
 * that SystemInfo does not know.
 */
#include <algorithm>

#include "FuzzFolders.h"
#include "Targets.h"
#include "localization/ActiveLanguagesSO.h"
#include "platform/log/Log.h"
#include "platform/storage/SystemInfo.h"

namespace tb::fuzz {

int ActiveLanguages(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  WriteFuzzResource(ActiveLanguagesSO::kAssetName, data, size);
  Result<ActiveLanguagesSO> asset = ActiveLanguagesSO::Load();
  // Refusing the asset is a valid outcome; only accepted content has a rule to meet.
  if (!asset) return 0;
  // What is kept names system languages only.
  const auto names = SystemInfo::LanguageNames();
  for (const std::string& name : asset->activeLanguagesList)
    if (std::find(names.begin(), names.end(), name) == names.end()) __builtin_trap();
  return 0;
}

}  // namespace tb::fuzz
