// Lock selection, cycling, the aim point and the touch input of the aiming control.
#include "WeaponsFixture.h"
#include "cameras/Camera_Rotate_CS.h"
#include "weapons/Aiming_Control_Input_02_Mobile_CS.h"
#include "weapons/Aiming_Lock_Buttons_CS.h"

namespace tb::test {
namespace {

// These tests put the player's tank, a camera and a list of enemies into one world and check which
// enemy the aiming control locks and where its aim point goes. SetUp publishes the list before any
// enemy exists, and Enemy then places tanks around the camera by bearing and registers them on
// side 1. A test starts a lock by a direct call or by queued input and then reads mode,
// targetTransform and targetOffset. The aim point in targetPosition follows the target when frames
// run, so tests step before they read it.
class AimingTest : public WeaponsFixture {
 protected:
  // The player's tank sits behind the camera; enemies are placed by bearing from the camera.
  void SetUp() override {
    camera = MakeCamera({0, 2, 0});
    PublishHeadquarters();
    player = MakeTank("Player", {.relationship = 0, .isPlayer = true, .position = {0, 0, -12}, .weapons = false});
  }
  // The bearing is taken from the camera's position and not from the player's tank, so it equals
  // the angle to the camera's view direction while the camera looks along +z.
  TankParts Enemy(const std::string& name, float bearing, float distance = 60) {
    TankParts t = MakeTank(name, {.position = AtBearing({0, 2, 0}, bearing, distance), .weapons = false});
    Register(t, 1);
    return t;
  }
  // The middle of a 1280 by 720 view, so a touch here sends its ray straight along the camera's
  // view direction.
  Vector3 ScreenCentre() const { return {640, 360, 0}; }

  Camera* camera = nullptr;
  TankParts player;
};

TEST_F(AimingTest, TouchLockPicksTheSmallestAngleWithinTenDegreesAndTheEarlierOnATie) {
  struct Case {
    const char* what;
    std::vector<float> bearings;
    int expected;  // index of the locked enemy, -1 for none
  } cases[] = {
      {"6 and 4 degrees: the nearer to the ray", {6, 4}, 1},
      {"equal angles: the earlier in the list", {-5, 5}, 0},
      {"nothing within 10 degrees", {11, -12}, -1},
  };
  for (const Case& c : cases) {
    // With an empty list, index i in bearings is also the place in the list, which the tie case
    // relies on when it expects 0.
    headquarters.sides[1].clear();
    std::vector<TankParts> enemies;
    for (size_t i = 0; i < c.bearings.size(); ++i) enemies.push_back(Enemy("Enemy" + std::to_string(i), c.bearings[i]));
    Step();
    // The first two cases end locked in mode 2. Without this release, the last case would start
    // with that mode and could not show that its touch locked nothing.
    player.aim->Lock_Off();
    player.aim->Touch_Lock(ScreenCentre());
    if (c.expected < 0) {
      EXPECT_EQ(player.aim->mode, 0) << c.what;
      EXPECT_FALSE(player.aim->targetTransform) << c.what;
    } else {
      EXPECT_EQ(player.aim->mode, 2) << c.what;
      EXPECT_EQ(player.aim->targetTransform.get(), &enemies[size_t(c.expected)].hull->transform()) << c.what;
      EXPECT_EQ(player.aim->targetRigidbody.get(), enemies[size_t(c.expected)].body) << c.what;
      EXPECT_EQ(player.aim->targetOffset, Vector3(0, 0.5f, 0)) << c.what;
    }
    for (TankParts& e : enemies) Destroy(e.root);
    Step();
  }
}

// A second touch with no other candidate near the ray keeps the lock instead of toggling it off.
TEST_F(AimingTest, TouchingTheLockedEnemyAloneChangesNothingAndTouchingTheOwnTankReleases) {
  TankParts a = Enemy("A", 3);
  Step();
  player.aim->Touch_Lock(ScreenCentre());
  ASSERT_EQ(player.aim->targetTransform.get(), &a.hull->transform());
  player.aim->Touch_Lock(ScreenCentre());
  EXPECT_EQ(player.aim->mode, 2);
  EXPECT_EQ(player.aim->targetTransform.get(), &a.hull->transform());

  // Turn the camera round to face the own tank, with no enemy near that ray.
  camera->transform().SetEulerAngles({0, 180, 0});
  // The camera now looks along -z towards the own tank 12 m away, and enemy A at bearing 3 is 177
  // degrees off the ray, so it cannot win the touch.
  player.aim->Touch_Lock(ScreenCentre());
  EXPECT_EQ(player.aim->mode, 0);
  EXPECT_FALSE(player.aim->targetTransform);
}

// The argument of Auto_Lock is 0 for left, 1 for right and 2 for centre. From bearing 0 with
// enemies at -30, -10 and 20, left gives -10. Touch_Lock's ten-degree limit does not apply, as the
// wrap to 40 shows.
TEST_F(AimingTest, AutoLockPicksTheNextBearingAndWrapsToTheFarthestOnTheOtherSide) {
  TankParts current = Enemy("Current", 0);
  TankParts left30 = Enemy("Left30", -30);
  TankParts left10 = Enemy("Left10", -10);
  TankParts right20 = Enemy("Right20", 20);
  Step();
  player.aim->AI_Lock_On(&current.hull->transform());
  Step();  // the aim point follows the target
  player.aim->Auto_Lock(0);
  EXPECT_EQ(player.aim->targetTransform.get(), &left10.hull->transform());

  // Only enemies to the right: going left wraps round to the farthest one.
  headquarters.sides[1] = {&current.hull->transform()};
  // Enemy registers Right40 itself, so just Right20 is put back by hand. The list then runs 0, 40,
  // 20, and the farthest enemy is not simply its last entry.
  TankParts right40 = Enemy("Right40", 40);
  headquarters.sides[1].push_back(&right20.hull->transform());
  Step();
  player.aim->AI_Lock_On(&current.hull->transform());
  Step();
  player.aim->Auto_Lock(0);
  EXPECT_EQ(player.aim->targetTransform.get(), &right40.hull->transform());

  // Centre: the smallest absolute bearing, the current target left out.
  headquarters.sides[1] = {&current.hull->transform(), &left30.hull->transform(), &right20.hull->transform(),
                           &left10.hull->transform()};
  player.aim->AI_Lock_On(&current.hull->transform());
  Step();
  player.aim->Auto_Lock(2);
  EXPECT_EQ(player.aim->targetTransform.get(), &left10.hull->transform());
  Step();
  player.aim->Auto_Lock(1);
  EXPECT_EQ(player.aim->targetTransform.get(), &current.hull->transform()) << "right of -10 the nearest is 0";
}

// The wreck at 2 degrees would beat the live tank at 6 degrees if the tag "Finish" did not exclude
// it.
TEST_F(AimingTest, LocksIgnoreDestroyedTanksAndADroppedTargetKeepsModeTwoAndTheLastPoint) {
  TankParts wreck = Enemy("Wreck", 2);
  TankParts live = Enemy("Live", 6);
  wreck.root->SetTag("Finish");
  Step();
  player.aim->Touch_Lock(ScreenCentre());
  ASSERT_EQ(player.aim->targetTransform.get(), &live.hull->transform());
  Step();
  const Vector3 point = player.aim->targetPosition;
  // The hull is not rotated here, so half a metre along the world's y axis equals half a metre
  // along the hull's own up axis.
  EXPECT_NEAR(glm::length(point - (live.hull->transform().position() + Vector3(0, 0.5f, 0))), 0, 1e-4f);

  live.root->SetTag("Finish");
  Step();
  EXPECT_FALSE(player.aim->targetTransform);
  EXPECT_FALSE(player.aim->targetRigidbody);
  // Mode 2 does not prove that there is a target: after a drop the pointer is empty while mode and
  // aim point stay, so code that needs the tank has to test targetTransform.
  EXPECT_EQ(player.aim->mode, 2);
  EXPECT_EQ(player.aim->targetPosition, point);
}

TEST_F(AimingTest, TheAimPointRidesOnTheTargetsOwnAxesAndAFreePointTravelsWithTheHull) {
  TankParts e = Enemy("Tilted", 0);
  e.hull->transform().SetEulerAngles({10, 30, 40});
  Step();
  player.aim->Touch_Lock(ScreenCentre());
  Step();
  const Transform& hull = e.hull->transform();
  EXPECT_NEAR(glm::length(player.aim->targetPosition - (hull.position() + hull.up() * 0.5f)), 0, 1e-4f);
  player.aim->targetOffset = {1, 0, 2};
  Step();
  EXPECT_NEAR(glm::length(player.aim->targetPosition - (hull.position() + hull.right() + hull.forward() * 2.0f)), 0,
              1e-4f);

  // Mode 1: no target, the point moves by the own hull's velocity each physics step.
  player.body->SetIsKinematic(false);
  player.body->SetUseGravity(false);
  player.aim->mode = 1;
  // Switch_Mode takes no argument, so the wanted mode is written to the field first.
  player.aim->Switch_Mode();
  player.aim->targetPosition = {5, 0, 5};
  player.body->SetVelocity({0, 0, 4});
  Step(4);
  // Four steps of 0.025 s at 4 m/s carry the point 0.4 m, from 5 to 5.4.
  EXPECT_NEAR(player.aim->targetPosition.z, 5 + 4 * 4 * 0.025f, 1e-3f);
}

// Unlike Touch_Lock, which sets the offset to half a metre up, AI_Lock_On leaves an offset chosen
// earlier in place.
TEST_F(AimingTest, ComputerLockKeepsTheOffsetAndRandomOffsetsStayInTheirBox) {
  TankParts e = Enemy("E", 0);
  Step();
  player.aim->targetOffset = {0.25f, 0.75f, -0.5f};
  player.aim->AI_Lock_On(&e.hull->transform());
  EXPECT_EQ(player.aim->mode, 2);
  EXPECT_EQ(player.aim->targetOffset, Vector3(0.25f, 0.75f, -0.5f));
  EXPECT_EQ(player.aim->targetRigidbody.get(), e.body);
  for (int i = 0; i < 200; ++i) {
    player.aim->AI_Random_Offset();
    const Vector3 o = player.aim->targetOffset;
    // The box is not symmetric: y runs from 0 to 1, so a random point does not fall below the
    // hull's origin, while x and z spread to both sides.
    ASSERT_TRUE(o.x >= -0.5f && o.x <= 0.5f && o.y >= 0 && o.y <= 1 && o.z >= -1 && o.z <= 1);
  }
}

TEST_F(AimingTest, NoHeadquartersMeansNoLockAndThePlayerGetsTheTouchVariant) {
  Enemy("E", 0);
  // The list is published again on a temporary object, and destroying that object takes the list
  // away. Enemy E at bearing 0 would otherwise be an ideal target for both calls.
  TankListLink::Publish(Make("Gone")->transform(), headquarters);
  Destroy(GameObject::Find("Gone"));
  Step();
  player.aim->Touch_Lock(ScreenCentre());
  player.aim->Auto_Lock(2);
  EXPECT_EQ(player.aim->mode, 0);

  EXPECT_NE(player.aim->GetComponent<Aiming_Control_Input_02_Mobile_CS>(), nullptr);
  EXPECT_TRUE(player.aim->useAutoTurn);
  EXPECT_TRUE(player.aim->useAutoLead);
}

TEST_F(AimingTest, TheLockAndAimControlsActOncePerPressAndTheAimDragSnapsBack) {
  TankParts e = Enemy("E", 0);
  Step();
  // The lock control with a finger at the screen centre.
  input->QueuePointerDown(1, {640, 360});
  Step();
  // The finger went down a frame earlier, so its position is already known when the control's
  // press is noticed.
  Key_Bindings_CS::IsLockButtonPressing = true;
  Step();
  EXPECT_EQ(player.aim->targetTransform.get(), &e.hull->transform());
  player.aim->Lock_Off();
  // The control is still held during these three frames. If it acted on the held state instead of
  // the press, it would lock E again at once.
  Step(3);
  EXPECT_EQ(player.aim->mode, 0) << "a held lock control acts only once";
  Key_Bindings_CS::IsLockButtonPressing = false;
  input->QueuePointerUp(1);
  Step();

  // The aim control: the newest finger drags the offsets.
  input->QueuePointerDown(2, {300, 200});
  Step();
  Key_Bindings_CS::IsAimButtonPressing = true;
  Step();
  input->QueuePointerMove(2, {350, 180});
  Step();
  // The offset is the drag from the finger's start times 0.02: 50 pixels right give 1.0 and 20
  // pixels of falling y give -0.4.
  EXPECT_NEAR(player.aim->adjustAngle.x, 50 * 0.02f, 1e-5f);
  EXPECT_NEAR(player.aim->adjustAngle.y, -20 * 0.02f, 1e-5f);
  input->QueuePointerDown(3, {900, 500});  // a second finger does not take over
  input->QueuePointerMove(2, {360, 180});
  Step();
  // Finger 2 is now 60 pixels from its start at 300, which gives 1.2. The finger is chosen when
  // the press begins, so the newer finger 3 adds nothing.
  EXPECT_NEAR(player.aim->adjustAngle.x, 60 * 0.02f, 1e-5f);
  Key_Bindings_CS::IsAimButtonPressing = false;
  Step();
  EXPECT_EQ(player.aim->adjustAngle, Vector3(0.0f));
}

TEST_F(AimingTest, TheTabKeyAndTheHudsLockButtonsCycleAndReleaseThePlayersLock) {
  TankParts left = Enemy("Left", -15);
  TankParts right = Enemy("Right", 12);
  Aiming_Lock_Buttons_CS* buttons = Make("HUD")->AddComponent<Aiming_Lock_Buttons_CS>();
  Step();
  // Nothing is locked yet, and Tab chooses 12 degrees over -15 because it searches to the right.
  input->QueueKey("tab", true);
  Step();
  input->QueueKey("tab", false);
  EXPECT_EQ(player.aim->targetTransform.get(), &right.hull->transform()) << "Tab: the next one to the right";
  Step();
  buttons->Lock_Left();
  EXPECT_EQ(player.aim->targetTransform.get(), &left.hull->transform());
  buttons->Lock_Off();
  EXPECT_EQ(player.aim->mode, 0);
  // After the release the centre choice compares absolute angles, and 12 beats 15.
  buttons->Lock_Centre();
  EXPECT_EQ(player.aim->targetTransform.get(), &right.hull->transform());
}

TEST_F(AimingTest, ALockTurnsTheCameraRigOnePhysicsStepLater) {
  auto rigTemplate = Prefabs::Get("Camera_Rig");
  ASSERT_TRUE(rigTemplate.ok()) << rigTemplate.error();
  // The rig template brings its own camera, so the fixture's camera goes first.
  Destroy(&camera->gameObject());
  Instantiate(*rigTemplate);
  TankParts e = Enemy("E", 0);
  Step();
  Camera_Rotate_CS* pivot = Camera_Rotate_CS::instance.get();
  ASSERT_NE(pivot, nullptr);
  // The enemy moves 40 m to the side of the pivot so that facing it demands a new yaw. A target
  // already straight ahead could leave targetAngles unchanged.
  e.hull->transform().SetPosition(pivot->transform().position() + Vector3(40, 0, 0));
  const float before = pivot->targetAngles.y;
  player.aim->Auto_Lock(2);
  ASSERT_TRUE(player.aim->targetTransform);
  EXPECT_EQ(pivot->targetAngles.y, before) << "not before the physics step";
  Step();
  EXPECT_NE(pivot->targetAngles.y, before);
}

}  // namespace
}  // namespace tb::test
