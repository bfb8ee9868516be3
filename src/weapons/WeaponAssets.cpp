/*
 * Hands the library generators rather than finished materials: each lambda builds its material
 * when the library calls it, and a static initializer below performs the registration.
 */
#include "weapons/WeaponAssets.h"

#include <memory>
#include <string>

#include "platform/render/AssetLibrary.h"

namespace tb {
namespace {

MaterialPtr MakeGlow(std::string_view name, const Color& color, const Color& emission) {
  auto m = std::make_shared<Material>(std::string(name));
  m->SetColor(color);
  m->SetEmission(emission);
  m->SetUnlit(true);
  m->SetBlendMode(BlendMode::Additive);
  m->SetDoubleSided(true);
  m->SetCastShadows(false);
  return m;
}

// A name the library already reports is skipped, so a repeated Register() does not replace its
// entry.
template <class F> void Once(AssetLibrary& lib, std::string_view name, F make) {
  if (!lib.HasMaterial(name)) lib.AddMaterialGenerator(std::string(name), std::move(make));
}

}  // namespace

void WeaponAssets::Register() {
  AssetLibrary& lib = AssetLibrary::Instance();
  Once(lib, kShellBody, [] {
    auto m = std::make_shared<Material>(std::string(kShellBody));
    m->SetColor({0.35f, 0.33f, 0.28f});
    m->SetSmoothness(0.6f);
    return m;
  });
  Once(lib, kTracer, [] { return MakeGlow(kTracer, {1.0f, 0.78f, 0.35f, 1}, {1.0f, 0.6f, 0.2f, 1}); });
  Once(lib, kMuzzleFlash, [] { return MakeGlow(kMuzzleFlash, {1.0f, 0.85f, 0.45f, 1}, {1.0f, 0.7f, 0.3f, 1}); });
}

namespace {
// The comma expression gives the void call a value to initialize from; Register() therefore runs
// during static initialization.
const bool kRegistered = (WeaponAssets::Register(), true);
}  // namespace

}  // namespace tb
