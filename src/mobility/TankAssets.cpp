/*
 * Assembles the tank meshes from simple solids and publishes them, with their materials, as named
 * generators in the asset library. A mesh builder places boxes, cylinders and extrusions in the
 * frame of the node that carries the mesh and bakes them into one mesh under its library name. The
 * registration functions only store generators, so geometry and texture lookups wait until an
 * asset is first asked for. A static initialiser starts registration, which therefore may not
 * depend on state that another source file sets up in its own static initialisers.
 */
#include "mobility/TankAssets.h"

#include <cmath>
#include <string>

#include "platform/math/Euler.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"

namespace tb {
namespace {

constexpr float kPi = 3.14159265f;

// Rotates first and translates second, so a part turns about its own centre and position stays the
// place of that centre in the mesh.
Matrix4 PartAt(const Vector3& position, const Vector3& eulerDegrees = Vector3(0.0f)) {
  return glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(QuatFromEuler(eulerDegrees));
}

void AddBox(MeshBuilder& b, const Vector3& size, const Vector3& center, const Vector3& euler = Vector3(0.0f)) {
  b.Append(*MakeBox({.size = size, .uvPerMetre = 0.3f}), PartAt(center, euler));
}

// The centre is the middle of the height, so a cylinder reaches height / 2 to either side of it
// along the axis.
void AddCylinder(MeshBuilder& b, float radius, float height, const Vector3& center, Axis axis, int segments = 16) {
  b.Append(*MakeCylinder({.radius = radius, .height = height, .segments = segments, .axis = axis}), PartAt(center));
}

// Profile points are (z, y) pairs and length is the width along x, centred on center. The profiles
// here run counter-clockwise in that view: forward along the bottom, up the front and back along
// the top. Keep that order in new ones.
void AddExtrusion(MeshBuilder& b, std::vector<Vector2> profile, float length, const Vector3& center) {
  b.Append(*MakeExtrusion({.profile = std::move(profile), .length = length, .uvPerMetre = 0.3f}), PartAt(center));
}

// The hull: a lower tub between the tracks and an upper hull over them with a sloped glacis.
// Sub-mesh 0 painted, sub-mesh 1 bare steel (exhausts, machine gun, tow hooks).
MeshPtr MakeHull() {
  MeshBuilder b;
  // The tub is 1.7 wide and the upper hull 3.2, so 0.75 m stays free under the overhang on each
  // side for the running gear. Both profiles share the edge at y 0.42; move it in both or a gap
  // opens.
  AddExtrusion(b, {{-2.75f, -0.30f}, {2.35f, -0.30f}, {3.0f, 0.12f}, {3.0f, 0.42f}, {-2.95f, 0.42f}, {-2.95f, -0.05f}},
               1.7f, {0, 0, 0});
  // The edge from (3.1, 0.42) to (2.35, 0.98) is the glacis: it rises 0.56 over 0.75, about 37
  // degrees from the horizontal.
  AddExtrusion(b, {{-2.95f, 0.42f}, {3.1f, 0.42f}, {2.35f, 0.98f}, {-2.75f, 1.0f}, {-2.95f, 0.8f}}, 3.2f, {0, 0, 0});
  // Driver's and radio operator's hatches, engine deck grilles, stowage boxes on the fenders.
  for (float x : {-0.55f, 0.55f}) AddCylinder(b, 0.28f, 0.06f, {x, 1.0f, 1.9f}, Axis::Y);
  for (float x : {-0.6f, 0.6f}) AddBox(b, {0.9f, 0.05f, 1.2f}, {x, 1.02f, -2.0f});
  // Bottom at 1.14 - 0.14 = 1.0, level with the deck, and outer side at 1.4 + 0.175 = 1.575, just
  // inside the hull's half width of 1.6.
  for (float x : {-1.4f, 1.4f}) AddBox(b, {0.35f, 0.28f, 1.0f}, {x, 1.14f, -1.2f});
  AddBox(b, {0.5f, 0.3f, 0.08f}, {0.0f, 0.7f, -2.97f});
  // Parts appended from here on go into the next sub-mesh, so a painted part must be added above
  // this call and a steel one below it.
  b.NextSubMesh();
  // Each pipe runs from z -3.275 to -2.825 and so starts 0.125 inside the rear plate at -2.95,
  // which hides its inner end.
  for (float x : {-0.45f, 0.45f}) AddCylinder(b, 0.09f, 0.45f, {x, 0.62f, -3.05f}, Axis::Z, 12);
  AddCylinder(b, 0.025f, 0.45f, {0.6f, 0.78f, 2.9f}, Axis::Z, 8);
  // At y 0.72 the glacis lies at z 2.70, so this ball mount, centred at 2.72, is about half sunk
  // in the plate.
  b.Append(*MakeSphere({.radius = 0.13f, .segments = 12, .rings = 6}), PartAt({0.6f, 0.72f, 2.72f}));
  for (float x : {-0.6f, 0.6f}) AddBox(b, {0.08f, 0.2f, 0.25f}, {x, -0.1f, 3.02f});
  return b.Build(std::string(TankAssets::kHull));
}

// The turret body with its cupola and rear bustle box; the node sits on the hull at the ring.
MeshPtr MakeTurret() {
  MeshBuilder b;
  AddExtrusion(b, {{-1.35f, 0.0f}, {1.05f, 0.0f}, {1.2f, 0.28f}, {0.95f, 0.78f}, {-1.1f, 0.78f}, {-1.4f, 0.45f}}, 2.1f,
               {0, 0, 0});
  // Spans y 0.78 to 1.02, standing exactly on the roof at 0.78. A change of roof height must move
  // the cupola too.
  AddCylinder(b, 0.3f, 0.24f, {-0.45f, 0.9f, -0.5f}, Axis::Y, 20);
  AddCylinder(b, 0.26f, 0.05f, {0.45f, 0.8f, -0.3f}, Axis::Y, 16);
  AddBox(b, {1.5f, 0.42f, 0.45f}, {0.0f, 0.45f, -1.55f});
  return b.Build(std::string(TankAssets::kTurret));
}

// The gun mantlet (the cannon's pitching part), centred on the trunnions.
MeshPtr MakeMantlet() {
  MeshBuilder b;
  AddBox(b, {0.95f, 0.55f, 0.35f}, {0.0f, 0.0f, 0.05f});
  // Starts at z 0.175, inside the box that ends at 0.225, so no gap shows between the two.
  AddCylinder(b, 0.16f, 0.25f, {0.0f, 0.0f, 0.3f}, Axis::Z, 16);
  return b.Build(std::string(TankAssets::kMantlet));
}

// The barrel along +z: recoil sleeve, tube and muzzle brake, 4.2 m long.
MeshPtr MakeBarrel() {
  MeshBuilder b;
  // The three parts follow each other along z: sleeve 0 to 0.9, tube 0.9 to 4.0, brake 3.92 to
  // 4.2. Changing one length means moving the centres of the parts after it.
  AddCylinder(b, 0.11f, 0.9f, {0, 0, 0.45f}, Axis::Z, 16);
  AddCylinder(b, 0.065f, 3.1f, {0, 0, 2.45f}, Axis::Z, 16);
  AddCylinder(b, 0.1f, 0.28f, {0, 0, 4.06f}, Axis::Z, 12);
  return b.Build(std::string(TankAssets::kBarrel));
}

// A drive sprocket: a steel wheel of pitch radius 0.33 with twelve teeth reaching to 0.37.
MeshPtr MakeSprocket() {
  MeshBuilder b;
  b.Append(*MakeWheel({.radius = 0.33f, .width = 0.26f, .rimRadius = 0.27f, .hubRadius = 0.1f, .bolts = 8}), Matrix4(1.0f));
  for (int i = 0; i < 12; ++i) {
    const float a = 2 * kPi * float(i) / 12.0f;
    // Middle of a tooth 0.05 deep: it spans 0.32 to 0.37, so its root is sunk 0.01 into the wheel
    // of radius 0.33.
    const float r = 0.345f;
    const Vector3 at(r * std::cos(a), 0.0f, r * std::sin(a));
    // Each tooth points outwards: its local x along the radius.
    const Matrix4 m = glm::translate(Matrix4(1.0f), at) * glm::rotate(Matrix4(1.0f), -a, Vector3(0, 1, 0));
    // A positive turn about y takes x towards -z, hence the -a above. For i = 3, a is 90 degrees,
    // the tooth sits at (0, 0, 0.345) and its local x points along +z.
    b.Append(*MakeBox({.size = {0.05f, 0.2f, 0.06f}}), m);
  }
  return b.Build(std::string(TankAssets::kSprocket));
}

// Looks the texture up by name while the generator runs, so the texture need not be registered
// before the material is.
MaterialPtr MakePainted(std::string name, std::string_view texture, const Color& tint) {
  auto m = std::make_shared<Material>(std::move(name));
  m->SetMainTexture(AssetLibrary::Instance().FindTexture(texture));
  m->SetColor(tint);
  m->SetSmoothness(0.25f);
  return m;
}

MaterialPtr MakePlain(std::string name, const Color& color, float smoothness) {
  auto m = std::make_shared<Material>(std::move(name));
  m->SetColor(color);
  m->SetSmoothness(smoothness);
  return m;
}

// Leaves a name the library already holds untouched, so registering again neither replaces a mesh
// nor adds it twice, and after a clear it fills in what is missing. The name is copied into a
// string for the library.
template <class F> void MeshOnce(AssetLibrary& lib, std::string_view name, F make) {
  if (!lib.HasMesh(name)) lib.AddMeshGenerator(std::string(name), std::move(make));
}
template <class F> void MaterialOnce(AssetLibrary& lib, std::string_view name, F make) {
  if (!lib.HasMaterial(name)) lib.AddMaterialGenerator(std::string(name), std::move(make));
}

}  // namespace

void TankAssets::Register() {
  AssetLibrary& lib = AssetLibrary::Instance();
  MeshOnce(lib, kHull, [] { return MakeHull(); });
  MeshOnce(lib, kTurret, [] { return MakeTurret(); });
  MeshOnce(lib, kMantlet, [] { return MakeMantlet(); });
  MeshOnce(lib, kBarrel, [] { return MakeBarrel(); });
  // The plain wheels need no MeshBuilder: MakeWheel returns the finished mesh and takes the
  // library name itself.
  MeshOnce(lib, kRoadWheel, [] {
    return MakeWheel({.radius = 0.40f, .width = 0.3f, .rimRadius = 0.31f, .hubRadius = 0.09f, .bolts = 8},
                     std::string(kRoadWheel));
  });
  MeshOnce(lib, kSprocket, [] { return MakeSprocket(); });
  MeshOnce(lib, kIdler, [] {
    return MakeWheel({.radius = 0.32f, .width = 0.26f, .rimRadius = 0.28f, .hubRadius = 0.08f, .bolts = 6},
                     std::string(kIdler));
  });
  MeshOnce(lib, kSupportRoller, [] {
    return MakeWheel({.radius = 0.10f, .width = 0.2f, .rimRadius = 0.075f, .hubRadius = 0.03f, .bolts = 0,
                      .segments = 16},
                     std::string(kSupportRoller));
  });
  MaterialOnce(lib, kCamoGreen, [] { return MakePainted(std::string(kCamoGreen), "CamoGreen", Color::White()); });
  MaterialOnce(lib, kCamoDesert, [] { return MakePainted(std::string(kCamoDesert), "CamoDesert", Color::White()); });
  MaterialOnce(lib, kSteel, [] { return MakePlain(std::string(kSteel), {0.30f, 0.30f, 0.31f}, 0.45f); });
  MaterialOnce(lib, kRubber, [] { return MakePlain(std::string(kRubber), {0.07f, 0.07f, 0.07f}, 0.1f); });
  // Written out because MakePainted fixes the smoothness at 0.25 and the track uses 0.3.
  MaterialOnce(lib, kTrack, [] {
    auto m = std::make_shared<Material>(std::string(kTrack));
    m->SetMainTexture(AssetLibrary::Instance().FindTexture("TrackLink"));
    m->SetColor({0.62f, 0.60f, 0.57f});
    m->SetSmoothness(0.3f);
    return m;
  });
  RegisterLightAndHeavy();
}

namespace {
// Registered when the program starts, so scenes and templates can name the assets.
const bool kTankAssetsRegistered = (TankAssets::Register(), true);
}  // namespace

// Light and heavy models. Like the medium tank: hull sub-mesh 0 painted, sub-mesh 1 bare steel;
// turret, mantlet and barrel painted; the barrel runs along +z from its node.
namespace {

// Built like MakeHull, with the tub and upper hull meeting at y 0.32. Half widths of 0.725 and
// 1.325 leave 0.6 m per side for the running gear.
MeshPtr MakeLightHull() {
  MeshBuilder b;
  AddExtrusion(b, {{-2.2f, -0.25f}, {1.9f, -0.25f}, {2.45f, 0.1f}, {2.45f, 0.32f}, {-2.3f, 0.32f}, {-2.3f, -0.05f}},
               1.45f, {0, 0, 0});
  AddExtrusion(b, {{-2.3f, 0.32f}, {2.5f, 0.32f}, {1.7f, 0.72f}, {-2.15f, 0.74f}, {-2.3f, 0.6f}}, 2.65f, {0, 0, 0});
  AddCylinder(b, 0.24f, 0.05f, {-0.45f, 0.74f, 1.35f}, Axis::Y);
  AddBox(b, {1.1f, 0.05f, 0.9f}, {0.0f, 0.76f, -1.6f});
  for (float x : {-1.15f, 1.15f}) AddBox(b, {0.3f, 0.22f, 0.8f}, {x, 0.84f, -0.9f});
  b.NextSubMesh();
  AddCylinder(b, 0.07f, 0.35f, {0.4f, 0.5f, -2.42f}, Axis::Z, 12);
  for (float x : {-0.5f, 0.5f}) AddBox(b, {0.07f, 0.16f, 0.2f}, {x, -0.08f, 2.45f});
  return b.Build(std::string(TankAssets::kLightHull));
}

MeshPtr MakeLightTurret() {
  MeshBuilder b;
  AddExtrusion(b, {{-0.95f, 0.0f}, {0.75f, 0.0f}, {0.9f, 0.2f}, {0.65f, 0.52f}, {-0.8f, 0.52f}, {-1.0f, 0.3f}}, 1.5f,
               {0, 0, 0});
  // Spans y 0.52 to 0.68, so it stands on the roof at 0.52.
  AddCylinder(b, 0.22f, 0.16f, {-0.3f, 0.6f, -0.3f}, Axis::Y, 16);
  return b.Build(std::string(TankAssets::kLightTurret));
}

MeshPtr MakeLightMantlet() {
  MeshBuilder b;
  AddBox(b, {0.55f, 0.34f, 0.26f}, {0.0f, 0.0f, 0.03f});
  AddCylinder(b, 0.09f, 0.2f, {0.0f, 0.0f, 0.22f}, Axis::Z, 12);
  return b.Build(std::string(TankAssets::kLightMantlet));
}

MeshPtr MakeLightBarrel() {
  MeshBuilder b;
  // Sleeve 0 to 0.6, tube 0.6 to 4.5, muzzle ring 4.48 to 4.6; the small overlap keeps the ring
  // joined to the tube.
  AddCylinder(b, 0.07f, 0.6f, {0, 0, 0.3f}, Axis::Z, 14);
  AddCylinder(b, 0.042f, 3.9f, {0, 0, 2.55f}, Axis::Z, 14);
  AddCylinder(b, 0.055f, 0.12f, {0, 0, 4.54f}, Axis::Z, 12);
  return b.Build(std::string(TankAssets::kLightBarrel));
}

MeshPtr MakeHeavyHull() {
  MeshBuilder b;
  // Half widths of 1.0 and 1.85 leave 0.85 m per side for the running gear; the shared edge is at
  // y 0.55.
  AddExtrusion(b, {{-3.25f, -0.4f}, {2.9f, -0.4f}, {3.5f, 0.05f}, {3.5f, 0.55f}, {-3.45f, 0.55f}, {-3.45f, -0.1f}},
               2.0f, {0, 0, 0});
  AddExtrusion(b, {{-3.45f, 0.55f}, {3.55f, 0.55f}, {3.0f, 1.3f}, {-3.3f, 1.32f}, {-3.45f, 1.1f}}, 3.7f, {0, 0, 0});
  for (float x : {-0.65f, 0.65f}) AddCylinder(b, 0.3f, 0.07f, {x, 1.33f, 2.5f}, Axis::Y);
  for (float x : {-0.75f, 0.75f}) AddBox(b, {1.1f, 0.06f, 1.4f}, {x, 1.35f, -2.4f});
  for (float x : {-1.65f, 1.65f}) AddBox(b, {0.4f, 0.34f, 1.4f}, {x, 1.49f, -0.9f});
  // A bar across the glacis: the plate is at z 3.22 at this height and the bar's back face at
  // 3.24, so only its lower back edge sinks in.
  AddBox(b, {3.5f, 0.12f, 0.12f}, {0.0f, 1.0f, 3.3f});
  b.NextSubMesh();
  for (float x : {-0.6f, 0.6f}) AddCylinder(b, 0.12f, 0.5f, {x, 0.85f, -3.55f}, Axis::Z, 12);
  AddCylinder(b, 0.03f, 0.5f, {0.75f, 1.05f, 3.3f}, Axis::Z, 8);
  for (float x : {-0.75f, 0.75f}) AddBox(b, {0.1f, 0.24f, 0.3f}, {x, -0.2f, 3.5f});
  return b.Build(std::string(TankAssets::kHeavyHull));
}

MeshPtr MakeHeavyTurret() {
  MeshBuilder b;
  AddExtrusion(b, {{-1.6f, 0.0f}, {1.3f, 0.0f}, {1.45f, 0.35f}, {1.25f, 0.95f}, {-1.45f, 0.95f}, {-1.65f, 0.5f}}, 2.9f,
               {0, 0, 0});
  AddCylinder(b, 0.34f, 0.28f, {-0.6f, 1.09f, -0.6f}, Axis::Y, 20);
  AddCylinder(b, 0.28f, 0.06f, {0.6f, 0.98f, -0.4f}, Axis::Y, 16);
  AddBox(b, {2.2f, 0.5f, 0.55f}, {0.0f, 0.5f, -1.9f});
  return b.Build(std::string(TankAssets::kHeavyTurret));
}

MeshPtr MakeHeavyMantlet() {
  MeshBuilder b;
  AddBox(b, {1.3f, 0.72f, 0.45f}, {0.0f, 0.0f, 0.08f});
  AddCylinder(b, 0.24f, 0.3f, {0.0f, 0.0f, 0.4f}, Axis::Z, 18);
  return b.Build(std::string(TankAssets::kHeavyMantlet));
}

MeshPtr MakeHeavyBarrel() {
  MeshBuilder b;
  AddCylinder(b, 0.17f, 1.1f, {0, 0, 0.55f}, Axis::Z, 18);
  AddCylinder(b, 0.105f, 3.1f, {0, 0, 2.65f}, Axis::Z, 18);
  // The brake is a box, wider than high, from z 4.195 to 4.645; it overlaps the tube's end at 4.2
  // by 5 mm.
  AddBox(b, {0.42f, 0.26f, 0.45f}, {0, 0, 4.42f});
  return b.Build(std::string(TankAssets::kHeavyBarrel));
}

}  // namespace

// Register reaches this during static initialisation, although it is defined below the
// initialiser. That works because the names are compile-time constants and the builders keep no
// state of their own.
void TankAssets::RegisterLightAndHeavy() {
  AssetLibrary& lib = AssetLibrary::Instance();
  MeshOnce(lib, kLightHull, [] { return MakeLightHull(); });
  MeshOnce(lib, kLightTurret, [] { return MakeLightTurret(); });
  MeshOnce(lib, kLightMantlet, [] { return MakeLightMantlet(); });
  MeshOnce(lib, kLightBarrel, [] { return MakeLightBarrel(); });
  MeshOnce(lib, kHeavyHull, [] { return MakeHeavyHull(); });
  MeshOnce(lib, kHeavyTurret, [] { return MakeHeavyTurret(); });
  MeshOnce(lib, kHeavyMantlet, [] { return MakeHeavyMantlet(); });
  MeshOnce(lib, kHeavyBarrel, [] { return MakeHeavyBarrel(); });
}

}  // namespace tb
