/*
 * Holds one table row per camouflage and registers for each row a generator that builds the
 * material when it is run. Registration happens during static initialisation and can be repeated,
 * since names the library already has are skipped.
 */
#include "skins/SkinMaterials.h"

#include <array>

namespace tb {
namespace {

struct SkinLook {
  std::string_view material;
  std::string_view texture;
  float smoothness;
};
constexpr std::array<SkinLook, 4> kLooks = {{
    {"Skin_FactoryGreen", "CamoGreen", 0.25f},
    {"Skin_Desert", "CamoDesert", 0.15f},
    {"Skin_Winter", "CamoWinter", 0.3f},
    {"Skin_Urban", "CamoUrban", 0.2f},
}};
// Built from kLooks by index, so a new row there needs an entry here and a larger size on both
// arrays.
constexpr std::array<std::string_view, 4> kNames = {kLooks[0].material, kLooks[1].material, kLooks[2].material,
                                                    kLooks[3].material};

// Program start: the library exists before any scene or template names these materials.
[[maybe_unused]] const bool kRegisteredAtStart = (RegisterSkinMaterials(AssetLibrary::Instance()), true);

}  // namespace

std::span<const std::string_view> SkinMaterialNames() { return kNames; }

void RegisterSkinMaterials(AssetLibrary& library) {
  for (const SkinLook& look : kLooks) {
    if (library.HasMaterial(look.material)) continue;
    // The row is copied but the library is held by reference, so it must outlive its generators.
    library.AddMaterialGenerator(std::string(look.material), [look, &library] {
      auto material = std::make_shared<Material>(std::string(look.material));
      material->SetMainTexture(library.FindTexture(look.texture));
      // The camouflage repeats twice across a hull-sized uv range.
      material->SetTextureScale(Material::kMainTex, Vector2(2, 2));
      material->SetSmoothness(look.smoothness);
      return material;
    });
  }
}

}  // namespace tb
