// The first battlefield as the program loads it: the player's tank drives across its level
// ground from the button flags.
#include <gtest/gtest.h>

#include <cmath>

#include "MobilityFixture.h"
#include "core/ID_Control_CS.h"
#include "core/Key_Bindings_CS.h"
#include "mobility/Battlefield_Terrain_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scenes/SceneManager.h"

namespace tb {
namespace {

// Loads the Battle_Training scene into a headless physics world and judges it by what the
// simulation does: where the tanks rest, how the ground is shaped, how far the player's tank
// drives and how soon it stops. SetUp finds the player's hull and drive, which the tests then use
// as plain pointers into the loaded scene. Driving is done by writing the static button flags; the
// base fixture clears them around each test, so a failed test leaves none pressed.
class BattleTraining : public test::MobilityFixture {
 protected:
  void SetUp() override {
    auto manager = SceneManager::Create();
    ASSERT_TRUE(manager.ok()) << manager.error();
    scenes = world().AddSystem(std::move(*manager));
    Physics();
    log::Capture capture;
    Result<void> loaded = scenes->LoadSceneNow("Battle_Training");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // Counted before the first Step, so errors covers the load alone and not what the first frame
    // logs.
    errors = capture.Count(log::Level::Error);
    // One frame lets the start code run before bodyTransform is read.
    Step();
    GameObject* player = GameObject::Find("Player_Tank");
    ASSERT_NE(player, nullptr);
    hull = player->GetComponent<ID_Control_CS>()->bodyTransform.get();
    ASSERT_NE(hull, nullptr);
    drive = hull->GetComponent<Wheel_Control_CS>();
    ASSERT_NE(drive, nullptr);
  }
  float speed() const { return glm::length(hull->GetComponent<Rigidbody>()->velocity()); }

  SceneManager* scenes = nullptr;
  int errors = 0;
  Transform* hull = nullptr;
  Wheel_Control_CS* drive = nullptr;
};

TEST_F(BattleTraining, LoadsWithoutErrorsAndTheTanksStandOnTheGround) {
  EXPECT_EQ(errors, 0);
  StepSeconds(2);
  for (const char* name : {"Player_Tank", "Target_Tank_1", "Target_Tank_2"}) {
    SCOPED_TRACE(name);
    Transform* body = GameObject::Find(name)->GetComponent<ID_Control_CS>()->bodyTransform.get();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->position().y, 0.75f, 0.1f);
    EXPECT_GT(body->up().y, 0.999f);
  }
  EXPECT_TRUE(drive->isPlayer);
  EXPECT_TRUE(drive->parkingBrake);
}

TEST_F(BattleTraining, TheGroundIsLevelAroundTheStartAndHillyFurtherOut) {
  auto* terrain = GameObject::Find("Terrain")->GetComponent<Battlefield_Terrain_CS>();
  ASSERT_NE(terrain, nullptr);
  ASSERT_NE(terrain->GetComponent<TerrainCollider>(), nullptr);
  float highest = 0;
  for (float x = 0; x <= 400; x += 10)
    for (float z = 0; z <= 400; z += 10) {
      const float d = glm::length(Vector2(x, z) - terrain->flatCenter);
      if (d < terrain->flatRadius) {
        EXPECT_EQ(terrain->HeightAt(x, z), 0) << x << " " << z;
      }
      if (d > 100 && d < 170) highest = std::max(highest, terrain->HeightAt(x, z));
    }
  EXPECT_GT(highest, 5.0f);
  // Rays find the collider where the mesh is.
  RaycastHit hit;
  // The ray is in world coordinates while HeightAt takes the terrain's own, shifted by 200: (120,
  // 80) on the terrain is (-80, -120) in the world.
  ASSERT_TRUE(Physics::Raycast({120 - 200, 100, 80 - 200}, {0, -1, 0}, hit, 200));
  EXPECT_NEAR(hit.point.y, terrain->HeightAt(120, 80), 0.05f);
}

TEST_F(BattleTraining, ThePlayerDrivesForwardForFourSecondsAndStops) {
  StepSeconds(1);
  const Vector3 start = hull->position();
  const Vector3 facing = hull->forward();
  Key_Bindings_CS::IsForwardButtonPressing = true;
  StepSeconds(4);
  Key_Bindings_CS::IsForwardButtonPressing = false;
  // Distance along the starting direction, so sideways drift earns nothing; 10 m in 4 s is an
  // average of 2.5 m/s.
  const float travelled = glm::dot(hull->position() - start, facing);
  EXPECT_GE(travelled, 10.0f);
  EXPECT_LT(std::fabs(hull->position().y - start.y), 0.2f) << "level ground";

  Key_Bindings_CS::IsStopButtonPressing = true;
  float stoppedAfter = -1;
  // At 0.025 s a frame the loop waits up to 4 s; stoppedAfter stays -1 if the tank is still moving
  // then, and the ASSERT_GE below catches it.
  for (int frame = 1; frame <= 160 && stoppedAfter < 0; ++frame) {
    Step();
    if (speed() < 0.1f) stoppedAfter = float(frame) * 0.025f;
  }
  Key_Bindings_CS::IsStopButtonPressing = false;
  ASSERT_GE(stoppedAfter, 0);
  EXPECT_LT(stoppedAfter, 3.0f);
  StepSeconds(1);
  EXPECT_TRUE(drive->parkingBrake);
}

}  // namespace
}  // namespace tb
