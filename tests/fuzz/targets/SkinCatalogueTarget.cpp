/*
 * Loads the fuzzed bytes as the default skin catalogue and traps if an accepted one holds a null
 * container, which its users could not dereference.
 */
#include "FuzzFolders.h"
#include "Targets.h"
#include "platform/log/Log.h"
#include "skins/SkinCatalogueAsset.h"
#include "skins/SkinsContainer.h"

namespace tb::fuzz {

int SkinCatalogue(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  WriteFuzzResource(SkinCatalogueAsset::kDefaultName, data, size);
  Result<std::vector<std::shared_ptr<SkinsContainer>>> catalogue = SkinCatalogueAsset::Load();
  if (catalogue)
    for (const auto& container : *catalogue)
      if (!container) __builtin_trap();
  return 0;
}

}  // namespace tb::fuzz
