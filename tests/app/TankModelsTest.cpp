// The light and heavy tank templates, built headless on level ground and handled by the
// on-screen button flags like the medium tank: they settle, drive, pivot and fire; their
// silhouettes read apart (light low with a long thin gun, heavy big with a thick gun).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Key_Bindings_CS.h"
#include "mobility/TankAssets.h"
#include "mobility/TankFixture.h"
#include "platform/log/Trace.h"
#include "platform/math/MathUtil.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "skins/PrefabSkins.h"
#include "weapons/Fire_Control_CS.h"

namespace tb {
namespace {

// The name selects the template in MakeTank, is the skin container expected on its parts, and
// becomes the suffix of the test's name.
struct Model {
  const char* name;
  float minTravel;  // metres in 4 s of forward from standing
};

// Each test gets a freshly built tank that has already settled, and a count of the shots traced
// since before it was built.
class TankModels : public test::TankFixture, public ::testing::WithParamInterface<Model> {
 protected:
  void SetUp() override {
    // The listener holds a pointer to this fixture and lives outside it, so TearDown must remove
    // it before the fixture is destroyed.
    trace::SetListener([this](std::string_view event, const std::vector<trace::Field>&) {
      if (event == "fire") ++fires;
    });
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the tank
    // without checking for it again.
    ASSERT_NE(MakeTank({0, 0, 0}, 0, GetParam().name), nullptr);
    StepSeconds(1);  // settle on the springs, parking brake on
    // Taken after settling, so the drop onto the springs does not count as travel.
    start = hull->position();
  }
  void TearDown() override {
    trace::SetListener({});
    // The flag is static and outlives the test; left set, the next tank would start with its fire
    // button held.
    Key_Bindings_CS::IsFireButtonPressing = false;
  }
  float speed() const { return glm::length(hullBody()->velocity()); }

  Vector3 start{0.0f};
  int fires = 0;
};

// The phases run on one tank and build on each other: it is stopped before the pivot, so the turn
// is measured from near standstill.
TEST_P(TankModels, SettleUprightDriveForwardAndPivot) {
  for (const char* track : {"Track_L", "Track_R"}) {
    const Transform* t = hull->Find(track);
    const MeshFilter* filter = t ? t->GetComponent<MeshFilter>() : nullptr;
    EXPECT_TRUE(filter && filter->sharedMesh()) << track << ": the belt closes around the wheels";
  }
  // The y part of the up vector is the cosine of the tilt, so 0.99 allows about 8 degrees.
  EXPECT_NEAR(hull->up().y, 1.0f, 0.01f) << "stands level on its suspension";
  EXPECT_GT(start.y, 0.2f) << "the hull rests on its wheels, not on the ground";
  Key_Bindings_CS::IsForwardButtonPressing = true;
  StepSeconds(4);
  const Vector3 moved = hull->position() - start;
  EXPECT_GE(moved.z, GetParam().minTravel);
  // The tank starts facing +z, so x is sideways drift: after 12 m forward it may be at most 1.2 m.
  EXPECT_LT(std::fabs(moved.x), 0.1f * moved.z);
  EXPECT_LT(speed(), drive->maxSpeed * 1.1f);
  Key_Bindings_CS::IsForwardButtonPressing = false;
  Key_Bindings_CS::IsStopButtonPressing = true;
  StepSeconds(3);
  EXPECT_LT(speed(), 0.2f);
  Key_Bindings_CS::IsStopButtonPressing = false;

  float turned = 0;
  // Heading in degrees, 0 towards +z and 90 towards +x; the factor is 180 / pi.
  float last = std::atan2(hull->forward().x, hull->forward().z) * 57.29578f;
  Key_Bindings_CS::IsRightButtonPressing = true;
  for (int i = 0; i < 120; ++i) {
    Step();
    const float now = std::atan2(hull->forward().x, hull->forward().z) * 57.29578f;
    // Small steps are summed because the heading wraps: going from 179 to -179 differs by -358,
    // which Fold has to bring to 2 for the sum to stay right.
    turned += Fold(now - last);
    last = now;
  }
  EXPECT_GT(turned, 30.0f) << "a pivot to the right turns the nose towards +x";
}

// The medium template carries no weapons (the battle copies of it do); the new models fight.
class FightingTankModels : public TankModels {};

// The button stays held throughout, so the second shot depends on the reload alone. An exact count
// also catches a gun that fires on every step.
TEST_P(FightingTankModels, HoldingFireShootsOncePerReload) {
  Fire_Control_CS* fire = tank->GetComponentInChildren<Fire_Control_CS>();
  ASSERT_NE(fire, nullptr);
  Key_Bindings_CS::IsFireButtonPressing = true;
  Step();
  EXPECT_EQ(fires, 1);
  EXPECT_FALSE(fire->isLoaded);
  // The extra 0.2 s leaves room for the step in which the reload ends, and is too short for a
  // third shot as long as the reload takes longer than that.
  StepSeconds(fire->reloadTime + 0.2f);
  EXPECT_EQ(fires, 2) << "the gun reloads in " << fire->reloadTime << " s and fires again";
  EXPECT_NEAR(hull->up().y, 1.0f, 0.05f) << "the recoil does not tip the tank over";
}

TEST_P(TankModels, EveryPaintedPartCarriesTheModelsSkinContainer) {
  const std::vector<PrefabSkins*> skins = tank->GetComponentsInChildren<PrefabSkins>();
  // The exact count also keeps the loop from passing on an empty list.
  ASSERT_EQ(skins.size(), 4u) << "hull, turret, mantlet and barrel";
  for (PrefabSkins* s : skins) {
    EXPECT_EQ(s->Skins()->containerName, GetParam().name) << s->gameObject().path();
    EXPECT_NE(s->GetComponent<MeshRenderer>(), nullptr) << s->gameObject().path();
  }
}

INSTANTIATE_TEST_SUITE_P(Templates, TankModels,
                         ::testing::Values(Model{"LightTank", 12.0f}, Model{"MediumTank", 10.0f},
                                           Model{"HeavyTank", 6.0f}),
                         [](const auto& info) { return std::string(info.param.name); });
// A suite of its own: tests defined for TankModels are not run again for the derived fixture.
INSTANTIATE_TEST_SUITE_P(Templates, FightingTankModels,
                         ::testing::Values(Model{"LightTank", 12.0f}, Model{"HeavyTank", 6.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Returns a value, so it cannot use ASSERT: a missing mesh is recorded as a failure and counts as
// size zero.
Vector3 Size(std::string_view mesh) {
  MeshPtr m = AssetLibrary::Instance().FindMesh(mesh);
  EXPECT_NE(m, nullptr) << mesh;
  return m ? m->bounds().max - m->bounds().min : Vector3(0.0f);
}

TEST(TankSilhouettes, LightIsLowWithALongThinGunHeavyIsBigWithAThickGun) {
  // No tank is built in this test, so the meshes are registered here before they are looked up by
  // name.
  TankAssets::Register();
  const Vector3 hull[3] = {Size(TankAssets::kLightHull), Size(TankAssets::kHull), Size(TankAssets::kHeavyHull)};
  const Vector3 turret[3] = {Size(TankAssets::kLightTurret), Size(TankAssets::kTurret),
                             Size(TankAssets::kHeavyTurret)};
  const Vector3 barrel[3] = {Size(TankAssets::kLightBarrel), Size(TankAssets::kBarrel),
                             Size(TankAssets::kHeavyBarrel)};
  // The arrays run light, medium, heavy. Comparing neighbours is enough, as light below medium and
  // medium below heavy puts light below heavy.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(hull[i].y, hull[i + 1].y);
    EXPECT_LT(hull[i].z, hull[i + 1].z);
    EXPECT_LT(hull[i].x, hull[i + 1].x);
    EXPECT_LT(turret[i].x, turret[i + 1].x);
    EXPECT_LT(barrel[i].x, barrel[i + 1].x) << "gun thickness";
  }
  // Gun length against hull length: the light tank's gun reaches furthest beyond its hull.
  EXPECT_GT(barrel[0].z / hull[0].z, barrel[1].z / hull[1].z);
  EXPECT_GT(barrel[0].z / hull[0].z, barrel[2].z / hull[2].z);
}

}  // namespace
}  // namespace tb
