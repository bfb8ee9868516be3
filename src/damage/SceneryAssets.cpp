/*
 * Registers generators rather than finished materials: each builds a tinted material over the
 * "Noise" texture when it is called. A namespace-scope constant runs the registration during
 * static initialization.
 */
#include "damage/SceneryAssets.h"

#include <memory>
#include <string>

#include "platform/render/AssetLibrary.h"

namespace tb {
namespace {

MaterialPtr MakeWood(std::string_view name, const Color& color, float smoothness) {
  auto m = std::make_shared<Material>(std::string(name));
  m->SetMainTexture(AssetLibrary::Instance().FindTexture("Noise"));
  m->SetColor(color);
  m->SetSmoothness(smoothness);
  return m;
}

// The generator keeps name as a view, so callers must pass text that outlives the library's entry,
// as the constexpr literals do.
void Once(AssetLibrary& lib, std::string_view name, const Color& color, float smoothness) {
  if (!lib.HasMaterial(name))
    lib.AddMaterialGenerator(std::string(name), [name, color, smoothness] { return MakeWood(name, color, smoothness); });
}

}  // namespace

void SceneryAssets::Register() {
  AssetLibrary& lib = AssetLibrary::Instance();
  Once(lib, kFenceWood, {0.55f, 0.47f, 0.38f}, 0.05f);
  Once(lib, kCrateWood, {0.72f, 0.56f, 0.33f}, 0.1f);
  Once(lib, kCrateFrame, {0.42f, 0.31f, 0.18f}, 0.1f);
}

namespace {
const bool kRegistered = (SceneryAssets::Register(), true);
}  // namespace

}  // namespace tb
