#pragma once
// The materials the skins paint: one per camouflage, over the generated camouflage textures.
//   "Skin_FactoryGreen", "Skin_Desert", "Skin_Winter", "Skin_Urban"
// Registered in the process-wide asset library when the program starts (and again by any lookup
// through a Skin, should the library have been cleared), so scene and template files may name
// them as renderer materials too.
#include <span>
#include <string_view>

#include "platform/render/AssetLibrary.h"

namespace tb {

// The names above, in that order.
std::span<const std::string_view> SkinMaterialNames();
// Adds the materials that library lacks (as generators: made on first lookup).
void RegisterSkinMaterials(AssetLibrary& library);

}  // namespace tb
