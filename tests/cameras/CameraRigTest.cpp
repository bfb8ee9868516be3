/*
 * Exercises the camera rig as a whole: a root that follows the tank's hull, a pivot that turns,
 * and a camera that zooms and moves along a boom to avoid obstacles. Input goes in through
 * simulated touches and pad buttons or directly into the fields, frames are stepped, and targets,
 * eased values and transforms are compared. Input changes a target first and the shown value
 * follows over several frames, so many tests check the two separately. The obstacle tests count
 * physics steps of 0.025 s, since the avoidance adds up time.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cameras/Camera_Rotate_Input_02_Mobile_CS.h"
#include "cameras/Camera_Rotate_Input_88_Demo_CS.h"
#include "cameras/Camera_Zoom_Input_02_Mobile_CS.h"
#include "cameras/RigFixture.h"
#include "core/ID_Control_CS.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scenes/SceneLoader.h"

namespace tb::test {
namespace {

class CameraRig : public RigFixture {
 protected:
  // A failed ASSERT in MakeRig would leave only that helper. The wrapper passes the failure on to
  // SetUp, so the test body does not run with missing parts.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(MakeRig()); }
};

TEST_F(CameraRig, TheTemplateBuildsTheThreeLevelRig) {
  EXPECT_EQ(&pivot->transform().parent()->gameObject(), &rig->gameObject());
  EXPECT_EQ(&camera->transform().parent()->gameObject(), &pivot->gameObject());
  EXPECT_EQ(Camera::main(), camera);
  EXPECT_TRUE(camera->enabled());
  EXPECT_NE(pivot->inputScript.get(), nullptr);
  EXPECT_NE(dynamic_cast<Camera_Rotate_Input_02_Mobile_CS*>(pivot->inputScript.get()), nullptr);
  EXPECT_NE(dynamic_cast<Camera_Zoom_Input_02_Mobile_CS*>(zoom->inputScript.get()), nullptr);
  EXPECT_EQ(zoom->currentFOV, camera->fieldOfView());
  EXPECT_FLOAT_EQ(avoid->currentDistance, camera->transform().localPosition().x);
  // The initial yaw looks along the rig root's forward (Look_At_Target measures from there).
  const Vector3 look = camera->transform().forward();
  // The camera also looks up or down, so the height is removed and just the heading is compared.
  EXPECT_NEAR(Angle(Vector3(look.x, 0, look.z), rig->transform().forward()), 0, 1e-3);
}

// 100 pixels of drag at 0.3 degrees per pixel: 30 degrees whatever the frame rate, exactly when
// each frame has one physics step, within one step's share otherwise.
TEST_F(CameraRig, ADragOf100PixelsTurnsTheYawTarget30Degrees) {
  struct Case {
    float frameSeconds;
    int frames;
    float tolerance;
  };
  // The drag is split evenly over the frames: 4 frames of 25 pixels turn 7.5 degrees each, 40
  // frames of 2.5 pixels turn 0.75 degrees each, and both add up to 30.
  for (Case c : {Case{0.025f, 4, 1e-3f}, Case{0.05f, 2, 1e-3f}, Case{0.0125f, 40, 1.6f}, Case{1 / 60.0f, 30, 1.6f}}) {
    // Returns the angles to their initial values, so that one case does not add to the next.
    pivot->Reset();
    Touch(1, 400);
    Step(1, c.frameSeconds);
    pad->CameraButtonDown();
    Step(1, c.frameSeconds);
    Drag(1, 100.0f / float(c.frames), c.frames, c.frameSeconds);
    // The button is released while the finger still touches, and the pointer goes up later. The
    // turn must therefore stop because of the button alone.
    pad->CameraButtonUp();
    Step(2, c.frameSeconds);
    input->QueuePointerUp(1);
    Step(1, c.frameSeconds);
    EXPECT_NEAR(pivot->targetAngles.y - pivot->initialAngles.y, 30, c.tolerance) << c.frameSeconds;
    EXPECT_EQ(pivot->rotationInput, Vector3(0.0f)) << "release stops the turn";
    EXPECT_EQ(pivot->targetAngles.z, pivot->initialAngles.z) << "the touch drag never changes the elevation";
  }
  // The pivot eases to the target (smooth time two physics steps) and shows it.
  Step(20);
  EXPECT_NEAR(pivot->currentAngles.y, pivot->targetAngles.y, 1e-3);
  EXPECT_NEAR(DeltaAngle(pivot->transform().localEulerAngles().y, pivot->targetAngles.y), 0, 1e-2);
}

// Rotate is called directly, without frames, so each call adds the input once. Three times 50 or
// -50 would go far beyond either limit and must stop at 90 or -10; a single 5 stays free of the
// limits.
TEST_F(CameraRig, ElevationTargetStaysWithinMinus10And90Degrees) {
  struct Case {
    float input;
    int steps;
    float expected;
  };
  const float initial = pivot->initialAngles.z;
  for (Case c : {Case{5, 1, initial + 5}, Case{50, 3, 90}, Case{-50, 3, -10}}) {
    pivot->Reset();
    pivot->rotationInput = {0, 0, c.input};
    for (int i = 0; i < c.steps; ++i) pivot->Rotate();
    EXPECT_FLOAT_EQ(pivot->targetAngles.z, c.expected) << c.input;
  }
  pivot->rotationInput = Vector3(0.0f);
}

TEST_F(CameraRig, ZoomDragStaysWithin30And80DegreesAndEasesThere) {
  struct Case {
    float dx;
    float expected;
  };
  // 0.005 per pixel: 20 px widen 50 degrees by 10 per cent.
  for (Case c : {Case{20, 55}, Case{4000, 80}, Case{-4000, 30}}) {
    // Target, current value and camera are set together; otherwise the easing left from the
    // previous case would show up in this one.
    zoom->targetFOV = zoom->currentFOV = 50;
    camera->SetFieldOfView(50);
    Touch(2, 600);
    Step();
    pad->ZoomButtonDown();
    Step();
    Drag(2, c.dx, 1);
    EXPECT_NEAR(zoom->targetFOV, c.expected, 1e-3) << c.dx;
    // Read one frame after the drag: the view must have started to change but not yet have
    // arrived.
    const float eased = camera->fieldOfView();
    EXPECT_GT(std::abs(eased - 50), 0.1f) << c.dx;
    EXPECT_LT(std::abs(eased - 50), std::abs(c.expected - 50)) << "eases over a few frames: " << c.dx;
    pad->ZoomButtonUp();
    Step(40);
    EXPECT_EQ(zoom->zoomInput, 0);
    EXPECT_NEAR(camera->fieldOfView(), c.expected, 0.01f) << c.dx;
    EXPECT_EQ(camera->fieldOfView(), zoom->currentFOV);
    input->QueuePointerUp(2);
    Step();
  }
}

// Setting a target takes over the hull's yaw once. After that the rig follows only the position,
// raised by the offset: hull height 2 plus 3 gives 5.
TEST_F(CameraRig, FollowsTheHullAtItsOffsetWithoutTurningWithIt) {
  GameObject* hull = Make("Hull");
  hull->transform().SetPosition({10, 2, -5});
  hull->transform().SetEulerAngles({0, 40, 0});
  // Turns the target away from its initial value, so that the reset by Set_Follow_Target can be
  // seen.
  pivot->targetAngles.y += 25;
  rig->Set_Follow_Target(&hull->transform(), 3);
  EXPECT_EQ(pivot->targetAngles, pivot->initialAngles) << "a new target resets the rotation";
  EXPECT_NEAR(rig->transform().eulerAngles().y, 40, 1e-3);
  Step();
  EXPECT_NEAR(glm::distance(rig->transform().position(), Vector3(10, 5, -5)), 0, 1e-4);
  hull->transform().SetPosition({12, 2, -5});
  // The hull now turns and tilts in every axis; the rig has to keep its yaw of 40 degrees.
  hull->transform().SetEulerAngles({10, 100, 20});
  Step();
  EXPECT_NEAR(glm::distance(rig->transform().position(), Vector3(12, 5, -5)), 0, 1e-4);
  EXPECT_NEAR(rig->transform().eulerAngles().y, 40, 1e-3);
}

// Only a hub marked as the player connects itself to the rig. The camera follows the hull, while
// the avoidance gets the tank's root, which covers the whole tank.
TEST_F(CameraRig, ThePlayerTanksHubHandsItsHullToTheRig) {
  struct Case {
    bool isPlayer;
    bool followed;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    GameObject* tank = Make(c.isPlayer ? "Player" : "Other");
    tank->transform().SetPosition({c.isPlayer ? 20.0f : -20.0f, 0, 0});
    auto* hub = tank->AddComponent<ID_Control_CS>();
    hub->isPlayer = c.isPlayer;
    hub->cameraOffset = 2.5f;
    GameObject* hull = Make("Hull", tank);
    hull->transform().SetLocalPosition({0, 1, 0});
    // Kinematic, so physics does not move the hull while the frame runs.
    hull->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Step();
    EXPECT_EQ(rig->targetTranform == &hull->transform(), c.followed);
    EXPECT_EQ(avoid->targetRoot == &tank->transform(), c.followed);
    if (c.followed) {
      EXPECT_FLOAT_EQ(rig->offset, 2.5f);
      EXPECT_NEAR(glm::distance(rig->transform().position(), hull->transform().position() + Vector3(0, 2.5f, 0)),
                  0, 1e-4);
    }
  }
}

// Both switches of the pause state snap the rig to the hull's current place without waiting for a
// frame. In between, the hull may move and the rig must stay.
TEST_F(CameraRig, PauseSwitchesTheRigOffAndSnapsItToItsTargetOnce) {
  GameObject* hull = Make("Hull");
  rig->Set_Follow_Target(&hull->transform(), 3);
  Step();
  hull->transform().SetPosition({5, 0, 0});
  rig->gameObject().BroadcastMessage("Pause", true);
  // Pausing disables all four parts of the rig, not just the one that follows.
  for (Component* c : std::initializer_list<Component*>{rig, pivot, zoom, avoid}) EXPECT_FALSE(c->enabled());
  EXPECT_NEAR(glm::distance(rig->transform().position(), Vector3(5, 3, 0)), 0, 1e-4);
  hull->transform().SetPosition({9, 0, 0});
  Step();
  EXPECT_NEAR(glm::distance(rig->transform().position(), Vector3(5, 3, 0)), 0, 1e-4);
  rig->gameObject().BroadcastMessage("Pause", false);
  for (Component* c : std::initializer_list<Component*>{rig, pivot, zoom, avoid}) EXPECT_TRUE(c->enabled());
  EXPECT_NEAR(glm::distance(rig->transform().position(), Vector3(9, 3, 0)), 0, 1e-4);
}

// The demo input is chosen by a field in the scene, so this test builds its own scene and world in
// place of the fixture's rig.
TEST(CameraRigDemo, TheDemoVariantCirclesTheTankAndRocksSlowly) {
  World world;
  PhysicsSystem::Install(world);
  auto built = SceneLoader::BuildScene(nlohmann::json::parse(R"({"objects": [
      {"template": "Camera_Rig", "fields": {"Camera_Rotate_CS": {"useDemoCamera": true}}}]})"),
                                       "demo.json");
  ASSERT_TRUE(built.ok()) << built.error();
  Camera_Rotate_CS* pivot = Camera_Rotate_CS::instance.get();
  ASSERT_NE(pivot, nullptr);
  EXPECT_NE(dynamic_cast<Camera_Rotate_Input_88_Demo_CS*>(pivot->inputScript.get()), nullptr);
  const float initialZ = pivot->initialAngles.z;
  float highest = initialZ;
  // One period of the rocking: sin(0.5 t) over 4 pi seconds.
  for (int i = 0; i < 503; ++i) {
    world.Frame(0.025f);
    highest = std::max(highest, pivot->targetAngles.z);
  }
  // 0.1 degrees of yaw per physics step; the first step comes before the first input.
  EXPECT_NEAR(pivot->targetAngles.y - pivot->initialAngles.y, 50.2f, 1e-2);
  EXPECT_NEAR(highest - initialZ, 16, 0.2f);
  EXPECT_NEAR(pivot->targetAngles.z, initialZ, 0.2f);
}

// Obstacles between the pivot and the camera. The rig follows a tank at the origin; its camera
// hangs 12 m behind and above the pivot.
class Obstacles : public CameraRig {
 protected:
  void SetUp() override {
    CameraRig::SetUp();
    tank = Make("Tank");
    hull = Make("Hull", tank);
    rig->Set_Follow_Target(&hull->transform(), 3);
    Step();
    boom = camera->transform().localPosition().x;
    ASSERT_FLOAT_EQ(boom, 12);
  }
  // A wide wall across the boom whose near face is `faceZ` metres along world z (the camera is
  // at -z); returns it.
  GameObject* Wall(float faceZ, GameObject* parent = nullptr) {
    GameObject* wall = Make("Wall", parent);
    wall->transform().SetPosition({0, 3, faceZ - 0.25f});
    wall->AddComponent<BoxCollider>()->SetSize({40, 40, 0.5f});
    return wall;
  }
  // Distance from the pivot along the boom to the plane z = faceZ.
  float DistanceTo(float faceZ) const {
    const Vector3 origin = pivot->transform().position();
    const Vector3 d = glm::normalize(camera->transform().position() - origin);
    return (faceZ - origin.z) / d.z;
  }
  float Boom() const { return camera->transform().localPosition().x; }

  GameObject* tank = nullptr;
  GameObject* hull = nullptr;
  float boom = 0;
};

// Time with an obstacle in view is summed in `hittingTime`, and a gap keeps the sum without
// clearing it. Avoidance starts once the sum is more than 0.1 s, and the sum then returns to 0.
TEST_F(Obstacles, SightingsShorterThanTheLagAddUpBeforeTheCameraMoves) {
  GameObject* wall = Wall(-5.75f);
  Step(3);  // 0.075 s
  EXPECT_FALSE(avoid->isAvoidingObstacle);
  wall->SetActive(false);
  Step(4);
  EXPECT_FLOAT_EQ(Boom(), boom);
  EXPECT_NEAR(avoid->hittingTime, 0.075f, 1e-5);
  wall->SetActive(true);
  Step();  // 0.1 s in total: not more than the lag yet
  EXPECT_FALSE(avoid->isAvoidingObstacle);
  EXPECT_FLOAT_EQ(Boom(), boom);
  Step();  // 0.125 s
  EXPECT_TRUE(avoid->isAvoidingObstacle);
  EXPECT_EQ(avoid->hittingTime, 0);
}

// The fifth step passes the lag and moves the camera at once by 0.75 m, from 12 to 11.25. The old
// length is kept in `storedDistance` as the place to return to.
TEST_F(Obstacles, AWallPullsTheCameraInAt30MetresPerSecondAndItsAbsenceLetsItOut) {
  GameObject* wall = Wall(-5.75f);
  const float toWall = DistanceTo(-5.75f);
  Step(4);
  EXPECT_FLOAT_EQ(Boom(), boom);
  Step();
  ASSERT_TRUE(avoid->isAvoidingObstacle);
  EXPECT_FLOAT_EQ(avoid->storedDistance, boom);
  EXPECT_NEAR(avoid->targetDistance, toWall, 1e-3);
  EXPECT_NEAR(Boom(), boom - 0.75f, 1e-4) << "30 m/s for one 0.025 s step";
  // Twenty steps allow up to 15 m of travel, more than the whole boom, so the camera must have
  // reached the wall.
  Step(20);
  EXPECT_NEAR(Boom(), toWall, 1e-3);
  wall->SetActive(false);
  // There is no lag on the way out: the first step without the wall already lengthens the boom.
  Step();
  EXPECT_FALSE(avoid->isAvoidingObstacle);
  EXPECT_FLOAT_EQ(avoid->targetDistance, boom);
  EXPECT_NEAR(Boom(), toWall + 0.75f, 1e-3);
  Step(20);
  EXPECT_FLOAT_EQ(Boom(), boom);
  EXPECT_EQ(camera->transform().localPosition().y, avoid->currentLocalPos.y);
}

// The second wall stands only 0.5 m behind the pivot in z, which would put the camera almost on
// the pivot; the minimum length of 2 takes effect before that.
TEST_F(Obstacles, ANearWallPullsTheCameraNoCloserThan2Metres) {
  Wall(-5.75f);
  // Ten steps are 0.25 s, enough to pass the lag, so the second wall appears while avoidance is
  // already active.
  Step(10);
  ASSERT_TRUE(avoid->isAvoidingObstacle);
  Wall(-0.5f);  // nearer than the stored length: the boom follows, down to the minimum
  Step(20);
  EXPECT_FLOAT_EQ(avoid->targetDistance, 2);
  EXPECT_FLOAT_EQ(Boom(), 2);
}

// The wall hangs two levels below the tank's hull. Twenty steps are five times the lag, yet no
// time may be summed, because the collider belongs to the followed tank.
TEST_F(Obstacles, PartsOfTheFollowedTankAreNeverObstacles) {
  GameObject* turret = Make("Turret", hull);
  Wall(-5.75f, turret);
  Step(20);
  EXPECT_FALSE(avoid->isAvoidingObstacle);
  EXPECT_EQ(avoid->hittingTime, 0);
  EXPECT_FLOAT_EQ(Boom(), boom);
}

}  // namespace
}  // namespace tb::test
