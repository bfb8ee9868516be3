// A parked medium tank on a slope holds still, with the suspension built either way: arms as
// rigid bodies, or one body per road wheel on a wheel joint.
#include <gtest/gtest.h>

#include <cmath>

#include "TankAssetsWith.h"
#include "TankFixture.h"
#include "platform/math/MathUtil.h"
#include "platform/object/GameObject.h"
#include "mobility/Battlefield_Terrain_CS.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TerrainCollider.h"

namespace tb {
namespace {

constexpr float kAt = 1000;

struct SlopeCase {
  const char* name;
  bool armBodies;
  float slopeDegrees;
  float yawDegrees;  // 0: facing uphill, 90: across the slope
  float drop;        // tank height above the ground at the start, metres; kAt + y: at height y
  const char* prefab = "MediumTank";
  bool terrain = false;  // a height field instead of a box
  bool battlefield = false;  // the plains mission's generated battlefield, at its player's spawn point
};

class TankOnSlope : public test::TankFixture, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(TankOnSlope, ParkedTankHoldsStill) {
  const SlopeCase& c = GetParam();
  // Every medium tank, the player's variant included, takes its road wheels from MediumTank.
  test::TankAssetsWith assets("MediumTank", c.armBodies);
  // The ground turned about x so that it rises towards +z, its top face through the origin.
  GameObject* ground = GameObject::Find("Ground");
  ASSERT_NE(ground, nullptr);
  Vector3 at(0, c.drop, 0);
  float groundY = 0;  // under the spawn point
  if (c.battlefield) {
    Destroy(ground);
    Step();
    ground = Make("Terrain");
    ground->SetActive(false);
    ground->transform().SetPosition({-240, 0, -240});
    auto* t = ground->AddComponent<Battlefield_Terrain_CS>();
    t->size = 480;
    t->spacing = 2;
    t->seed = 37;
    t->hillHeight = 9;
    t->hillScale = 150;
    t->octaves = 3;
    t->roughness = 0.4f;
    t->flatCenter = {240, 240};
    t->flatRadius = 30;
    t->flatBlend = 150;
    t->rimWidth = 30;
    t->rimHeight = 16;
    t->chunkCells = 60;
    ground->SetActive(true);
    Step();
    RaycastHit hit;
    at = {0, 0, -150};
    ASSERT_TRUE(Physics::Raycast({at.x, 100, at.z}, {0, -1, 0}, hit, 200));
    groundY = hit.point.y;
    at.y = c.drop >= kAt ? c.drop - kAt : groundY + c.drop;
  } else if (c.terrain) {
    Destroy(ground);
    Step();
    auto field = std::make_shared<HeightFieldData>();
    field->columns = field->rows = 101;
    field->cellSize = {2, 2};
    const float rise = std::tan(c.slopeDegrees * kDegToRad);
    for (int j = 0; j < field->rows; ++j)
      for (int i = 0; i < field->columns; ++i) field->heights.push_back((-100.0f + 2.0f * float(j)) * rise);
    ground = Make("Terrain");
    ground->SetActive(false);
    ground->transform().SetPosition({-100, 0, -100});
    ground->AddComponent<TerrainCollider>()->SetHeightField(field);
    ground->SetActive(true);
  } else {
    ground->transform().SetRotation(QuatFromEuler(-c.slopeDegrees, 0, 0));
    ground->transform().SetPosition(-0.5f * ground->transform().up());
  }

  ASSERT_NE(MakeTank(at, c.yawDegrees, c.prefab), nullptr);
  int wheelJoints = 0;
  for (HingeJoint* j : tank->GetComponentsInChildren<HingeJoint>()) wheelJoints += j->useSuspension() ? 1 : 0;
  EXPECT_EQ(wheelJoints, c.armBodies ? 0 : 10);

  StepSeconds(4);  // drop, settle, parking brake on
  EXPECT_TRUE(drive->parkingBrake);
  // The hull stands on its wheels on top of the ground (0.7-1.0 m above it on level ground).
  const float below = c.battlefield ? groundY : hull->position().z * std::tan(c.slopeDegrees * kDegToRad);
  EXPECT_GT(hull->position().y - below, 0.5f);
  EXPECT_LT(hull->position().y - below, 1.5f);
  const Vector3 start = hull->position();
  const float startHeading = heading();
  float most = 0;
  for (int frame = 0; frame < 400; ++frame) {
    Step();
    most = std::max(most, glm::length(hull->position() - start));
  }
  EXPECT_LT(most, 0.03f) << "the hull moved that far (m) in 10 s";
  EXPECT_LT(std::fabs(Fold(heading() - startHeading)), 0.5f);
  EXPECT_LT(glm::length(hullBody()->velocity()), 0.05f);
  EXPECT_TRUE(drive->parkingBrake);
  // Parked at rest, the tank sleeps: no body of it is simulated until something wakes it.
  EXPECT_TRUE(drive->Resting());
  for (Rigidbody* r : tank->GetComponentsInChildren<Rigidbody>()) EXPECT_TRUE(r->IsSleeping()) << r->gameObject().path();
  hullBody()->AddForce({0, 0, 1000});  // a hit
  Step();
  EXPECT_FALSE(drive->Resting());
  EXPECT_FALSE(hullBody()->IsSleeping());
}

// The arm build slides sideways on a slope across its tracks; only the one-body build holds there.
INSTANTIATE_TEST_SUITE_P(
    Builds, TankOnSlope,
    ::testing::Values(SlopeCase{"ArmsUphill", true, 12, 0, 1}, SlopeCase{"WheelsUphill", false, 12, 0, 1},
                      SlopeCase{"WheelsSteepUphill", false, 15, 0, 1}, SlopeCase{"WheelsAcross", false, 12, 90, 1},
                      SlopeCase{"WheelsDiagonalDrop", false, 10, 45, 2},
                      // Spawned 10 cm below its resting height on the battlefield: the wheels start
                      // inside the ground and must come out on top.
                      SlopeCase{"ArmsSunkInField", true, 0, 0, kAt + 2.0f, "MediumTank", false, true},
                      SlopeCase{"WheelsSunkInField", false, 0, 0, kAt + 2.0f, "MediumTank", false, true},
                      SlopeCase{"PlayerWheelsSunkInField", false, 0, 0, kAt + 2.0f, "PlayerTank", false, true},
                      SlopeCase{"WheelsOnFlatTerrain", false, 0, 30, 2, "MediumTank", true}),
    [](const ::testing::TestParamInfo<SlopeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb
