/*
 * Builds house meshes from wall, box and roof pieces, and registers them with a wall mesh and the
 * matching materials as named generators in AssetLibrary. Register stores only lambdas; geometry
 * is made and textures are looked up when a generator runs. The lambdas capture nothing and use
 * compile-time names, so they can run long after Register has returned.
 */
#include "mobility/BattlefieldAssets.h"

#include <string>

#include "platform/math/Euler.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ProceduralMeshes.h"

namespace tb {
namespace {

// The rotation is applied first, about the piece's own origin, and the move second, so a turned
// wall still lands at position.
Matrix4 PropAt(const Vector3& position, float yawDegrees = 0) {
  return glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(QuatFromEuler(0, yawDegrees, 0));
}

// Four solid walls (sub-mesh 0), dark window panes just proud of them (sub-mesh 1) and a gable
// roof along z (sub-mesh 2).
MeshPtr MakeHouse(std::string name, float width, float depth, float wallHeight, float roofHeight, int windowsPerSide) {
  MeshBuilder b;
  const float t = 0.3f;
  const WallMeshSettings front{.width = width, .height = wallHeight, .thickness = t, .uvPerMetre = 0.35f};
  // Side walls fit between the front and back walls: a house 6 m deep gets sides of 6 - 2 * 0.3 =
  // 5.4 m, so the corners do not overlap.
  const WallMeshSettings side{.width = depth - 2 * t, .height = wallHeight, .thickness = t, .uvPerMetre = 0.35f};
  b.Append(*MakeWall(front), PropAt({0, 0, depth * 0.5f - t * 0.5f}));
  b.Append(*MakeWall(front), PropAt({0, 0, -depth * 0.5f + t * 0.5f}, 180));
  b.Append(*MakeWall(side), PropAt({width * 0.5f - t * 0.5f, 0, 0}, 90));
  b.Append(*MakeWall(side), PropAt({-width * 0.5f + t * 0.5f, 0, 0}, -90));
  b.NextSubMesh();
  const Vector3 pane(1.0f, 1.2f, 0.05f);
  for (int i = 0; i < windowsPerSide; ++i) {
    // Centres the windows in equal shares of the wall, as a fraction from -0.5 to 0.5. Two windows
    // give -0.25 and 0.25, which is 2 m either side of the middle on an 8 m front.
    const float along = (float(i) + 0.5f) / float(windowsPerSide) - 0.5f;
    for (float s : {-1.0f, 1.0f}) {
      // The pane is 0.05 m thick and centred 0.02 m outside the wall face, so its back sinks 5 mm
      // into the wall and its front shows.
      b.Append(*MakeBox({.size = pane, .center = {along * width, wallHeight * 0.55f, s * (depth * 0.5f + 0.02f)}}),
               Matrix4(1.0f));
      // Width and thickness swap places here because these panes face along x.
      b.Append(*MakeBox({.size = {pane.z, pane.y, pane.x}, .center = {s * (width * 0.5f + 0.02f), wallHeight * 0.55f, along * depth * 0.8f}}),
               Matrix4(1.0f));
    }
  }
  b.NextSubMesh();
  b.Append(*MakeRoof({.width = width, .depth = depth, .height = roofHeight, .overhang = 0.4f}), PropAt({0, wallHeight, 0}));
  return b.Build(std::move(name));
}

MaterialPtr Textured(std::string name, std::string_view texture, const Color& tint, const Vector2& scale) {
  auto m = std::make_shared<Material>(std::move(name));
  m->SetMainTexture(AssetLibrary::Instance().FindTexture(texture));
  m->SetTextureScale(Material::kMainTex, scale);
  m->SetColor(tint);
  return m;
}

}  // namespace

void BattlefieldAssets::Register() {
  AssetLibrary& lib = AssetLibrary::Instance();
  // Names already held are skipped, so Register can run repeatedly without replacing an asset.
  auto mesh = [&](std::string_view name, std::function<MeshPtr()> make) {
    if (!lib.HasMesh(name)) lib.AddMeshGenerator(std::string(name), std::move(make));
  };
  auto material = [&](std::string_view name, std::function<MaterialPtr()> make) {
    if (!lib.HasMaterial(name)) lib.AddMaterialGenerator(std::string(name), std::move(make));
  };
  mesh(kHouse, [] { return MakeHouse(std::string(kHouse), 8, 6, 4, 2.5f, 2); });
  mesh(kBarn, [] { return MakeHouse(std::string(kBarn), 12, 8, 5, 3, 3); });
  mesh(kWall, [] { return MakeWall({.width = 12, .height = 2, .thickness = 0.5f, .uvPerMetre = 0.5f}, std::string(kWall)); });
  material(kGround, [] {
    auto m = std::make_shared<Material>(std::string(kGround));
    m->SetTexture(Material::kDetailTex, AssetLibrary::Instance().FindTexture("TerrainDetail"));
    m->SetSmoothness(0.05f);
    return m;
  });
  material(kPlaster, [] { return Textured(std::string(kPlaster), "Noise", {0.86f, 0.82f, 0.72f}, {1, 1}); });
  material(kBrick, [] { return Textured(std::string(kBrick), "Brick", Color::White(), {1, 1}); });
  material(kConcrete, [] { return Textured(std::string(kConcrete), "Noise", {0.62f, 0.61f, 0.58f}, {1, 1}); });
  material(kRoof, [] { return Textured(std::string(kRoof), "RoofTiles", Color::White(), {1, 1}); });
  material(kWindow, [] {
    auto m = std::make_shared<Material>(std::string(kWindow));
    m->SetColor({0.10f, 0.13f, 0.16f});
    m->SetSmoothness(0.9f);
    return m;
  });
}

namespace {
// The comma expression runs Register during static initialization; the bool exists only to trigger
// it.
const bool kBattlefieldAssetsRegistered = (BattlefieldAssets::Register(), true);
}  // namespace

}  // namespace tb
