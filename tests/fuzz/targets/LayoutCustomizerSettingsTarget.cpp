/*
 * Reads the fuzzed bytes as the layout customizer's settings asset.
 */
#include "FuzzFolders.h"
#include "Targets.h"
#include "layout_editor/bl_LayoutCustomizerSettings.h"
#include "platform/log/Log.h"

namespace tb::fuzz {

int LayoutCustomizerSettings(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  WriteFuzzResource(bl_LayoutCustomizerSettings::kAssetName, data, size);
  // Drops the settings kept from the previous input, so Current reads the new file.
  bl_LayoutCustomizerSettings::ResetForTests();
  (void)bl_LayoutCustomizerSettings::Current();
  return 0;
}

}  // namespace tb::fuzz
