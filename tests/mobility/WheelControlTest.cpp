// The drive's speed control, the mobile button input and the parking brake, as tables of cases.
#include <gtest/gtest.h>

#include "MobilityFixture.h"
#include "core/Key_Bindings_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "mobility/Wheel_Control_Input_02_Mobile_CS.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace tb {
namespace {

using test::MobilityFixture;

// Tests the tank drive on a bare hull instead of the full tank. MakeDrive builds and starts the
// hull; a test then either holds down the static button flags and steps frames, or writes the
// drive's fields and calls one of its steps directly, and reads back rates, velocity or
// constraints. The expected figures rest on a 0.025 s frame. Button flags are shared by every
// drive, so a test looping over button cases has to release them itself. HullSteps adds physics
// and ground for the steps that act on the hull's velocity.
class WheelControl : public MobilityFixture {
 protected:
  // A drive linked to a hull by hand (as "Get_ID_Script" would), started.
  Wheel_Control_CS* MakeDrive(bool isPlayer = true) {
    GameObject* hull = Make("Hull");
    body = hull->AddComponent<Rigidbody>();
    drive = hull->AddComponent<Wheel_Control_CS>();
    drive->bodyRigidbody = body;
    drive->bodyTransform = &hull->transform();
    drive->isPlayer = isPlayer;
    // The links above have to be set before this frame, in which the drive starts: one that finds
    // no hull removes itself. The input script is read only afterwards.
    Step();
    // Null if the drive holds no mobile input, so tests that use input without checking it need a
    // player's drive.
    input = dynamic_cast<Wheel_Control_Input_02_Mobile_CS*>(drive->inputScript.get());
    return drive;
  }
  Rigidbody* body = nullptr;
  Wheel_Control_CS* drive = nullptr;
  Wheel_Control_Input_02_Mobile_CS* input = nullptr;
};

// Forward is a negative rate on the left side and a positive one on the right. The expected rates
// fit left = -(y + x) and right = y - x, limited to ±1, where x is the steering after
// Speed_Control has limited it. For {0.3, 0.25} the steering is cut to 0.25, giving left -0.5 and
// right 0.
struct SpeedCase {
  const char* name;
  Vector2 axis;
  float left, right, steeringAfter;
};

TEST_F(WheelControl, SpeedControlTurnsTheAxesIntoWheelRates) {
  const SpeedCase cases[] = {
      {"full forward", {0, 1}, -1, 1, 0},
      {"forward and full right brakes the right side", {1, 1}, -1, 0, 1},
      {"forward and full left brakes the left side", {-1, 1}, 0, 1, -1},
      {"pivot right at half strength", {1, 0}, -0.5f, -0.5f, 0.5f},
      {"pivot left at half strength", {-1, 0}, 0.5f, 0.5f, -0.5f},
      {"steering limited by a small throttle", {0.3f, 0.25f}, -0.5f, 0, 0.25f},
      {"straight reverse", {0, -0.5f}, 0.5f, -0.5f, 0},
      {"reverse with right steers like a car", {1, -0.5f}, 1, 0, -0.5f},
      {"no input", {0, 0}, 0, 0, 0},
  };
  MakeDrive(false);
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both axes are written anew for each case because Speed_Control stores the limited steering
    // back into moveAxis.x.
    drive->moveAxis = c.axis;
    drive->Speed_Control();
    EXPECT_FLOAT_EQ(drive->wheelLeftRate, c.left);
    EXPECT_FLOAT_EQ(drive->wheelRightRate, c.right);
    EXPECT_FLOAT_EQ(drive->moveAxis.x, c.steeringAfter);
  }
}

// The table above pivots at 0.5 with the clamp left alone; raising it to 0.8 on this drive lets
// full steering through as 0.8, so both sides run at -0.8.
TEST_F(WheelControl, PivotClampIsPerTank) {
  MakeDrive(false);
  drive->pivotTurnClamp = 0.8f;
  drive->moveAxis = {1, 0};
  drive->Speed_Control();
  EXPECT_FLOAT_EQ(drive->wheelLeftRate, -0.8f);
  EXPECT_FLOAT_EQ(drive->wheelRightRate, -0.8f);
}

TEST_F(WheelControl, ReverseSteeringTurnsTheOtherWay) {
  MakeDrive(false);
  drive->moveAxis = {1, 1};
  drive->Speed_Control();
  // Copied now, since the second Speed_Control call overwrites both rates.
  const float forwardLeft = drive->wheelLeftRate, forwardRight = drive->wheelRightRate;
  drive->moveAxis = {1, -1};
  drive->Speed_Control();
  // Forward-right: the left side rolls forward (negative rate), the right side stands. Reverse
  // with right: the left side rolls backward, the right side stands, so the nose swings left.
  EXPECT_LT(forwardLeft, 0);
  EXPECT_FLOAT_EQ(forwardRight, 0);
  EXPECT_GT(drive->wheelLeftRate, 0);
  EXPECT_FLOAT_EQ(drive->wheelRightRate, 0);
}

TEST_F(WheelControl, APlayersDriveGetsTheMobileInput) {
  MakeDrive(true);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->wheelControlScript.get(), drive);
  EXPECT_EQ(&input->gameObject(), &drive->gameObject());
}

TEST_F(WheelControl, CoastsFromFullThrottleToNothingInFiveSeconds) {
  MakeDrive();
  Key_Bindings_CS::IsForwardButtonPressing = true;
  StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(drive->moveAxis.y, 1);
  Key_Bindings_CS::IsForwardButtonPressing = false;
  StepSeconds(2.5f);
  EXPECT_NEAR(drive->moveAxis.y, 0.5f, 1e-3f);
  EXPECT_NEAR(drive->wheelRightRate, 0.5f, 1e-3f);  // the wheels' speed cap shrinks with it
  StepSeconds(2.4f);
  EXPECT_GT(drive->moveAxis.y, 0);
  StepSeconds(0.15f);
  EXPECT_EQ(drive->moveAxis.y, 0);
  EXPECT_EQ(input->targetAxis.y, 0);
}

// One set of held buttons and the state expected after the given time. The axis is the one
// Speed_Control leaves behind, so backward with right shows a steering of -0.5, not 1.
struct InputCase {
  const char* name;
  bool forward, backward, left, right, stop;
  float seconds;
  Vector2 axis;  // moveAxis after the drive's speed control
  float leftRate, rightRate;
};

TEST_F(WheelControl, MobileInputFollowsTheButtons) {
  const InputCase cases[] = {
      {"forward ramps to full in half a second", true, false, false, false, false, 0.5f, {0, 1}, -1, 1},
      {"forward and right: the right side brakes", true, false, false, true, false, 1, {1, 1}, -1, 0},
      {"left wins when both are held", true, false, true, true, false, 1, {-1, 1}, 0, 1},
      {"right alone while standing pivots at half strength", false, false, false, true, false, 0.25f, {0.5f, 0}, -0.5f,
       -0.5f},
      {"backward runs at half the command", false, true, false, false, false, 1, {0, -0.5f}, 0.5f, -0.5f},
      {"backward with right steers like a car", false, true, false, true, false, 1, {-0.5f, -0.5f}, 1, 0},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new drive for each case, so that the throttle ramps from 0 and not from where the last
    // case ended.
    MakeDrive();
    Key_Bindings_CS::IsForwardButtonPressing = c.forward;
    Key_Bindings_CS::IsBackwardButtonPressing = c.backward;
    Key_Bindings_CS::IsLeftButtonPressing = c.left;
    Key_Bindings_CS::IsRightButtonPressing = c.right;
    Key_Bindings_CS::IsStopButtonPressing = c.stop;
    StepSeconds(c.seconds);
    EXPECT_NEAR(drive->moveAxis.x, c.axis.x, 1e-5f);
    EXPECT_NEAR(drive->moveAxis.y, c.axis.y, 1e-5f);
    EXPECT_NEAR(drive->wheelLeftRate, c.leftRate, 1e-5f);
    EXPECT_NEAR(drive->wheelRightRate, c.rightRate, 1e-5f);
    // The flags are static and outlive the drive; left set, they would steer the next case.
    test::ReleaseDriveButtons();
    Destroy(drive->gameObject());
    Step();
  }
}

// The steering closes in on full lock instead of jumping there, hence lower bounds and not
// equality: over 95% after one frame, over 99.99% after three.
TEST_F(WheelControl, SteeringFollowsTheButtonWithinAFrameOrTwo) {
  MakeDrive();
  Key_Bindings_CS::IsRightButtonPressing = true;
  Step();
  EXPECT_GT(input->currentAxis.x, 0.95f);
  Step(2);
  EXPECT_GT(input->currentAxis.x, 0.9999f);
}

// The stop button takes off 4 per second, 0.1 a frame, twenty times the coasting rate: five frames
// bring 1 down to 0.5, and the next six have one to spare for reaching 0.
TEST_F(WheelControl, StopButtonBringsTheThrottleDownFast) {
  MakeDrive();
  Key_Bindings_CS::IsForwardButtonPressing = true;
  StepSeconds(0.6f);
  Key_Bindings_CS::IsForwardButtonPressing = false;
  Key_Bindings_CS::IsStopButtonPressing = true;
  StepSeconds(0.125f);
  EXPECT_NEAR(drive->moveAxis.y, 0.5f, 1e-4f);
  StepSeconds(0.15f);
  EXPECT_EQ(drive->moveAxis.y, 0);
}

TEST_F(WheelControl, SteeringWhileRollingHoldsAQuarterThrottle) {
  MakeDrive();
  input->currentAxis.y = 0.1f;  // rolling forward at 0.1 throttle, no drive button
  Key_Bindings_CS::IsRightButtonPressing = true;
  StepSeconds(0.1f);
  EXPECT_FLOAT_EQ(input->currentAxis.y, 0.25f);
  EXPECT_FLOAT_EQ(input->targetAxis.y, 0.25f);
  // A quarter is a level that is held: two more seconds of steering neither raise the throttle nor
  // let it coast.
  StepSeconds(2);
  EXPECT_FLOAT_EQ(input->currentAxis.y, 0.25f);

  // Released: the steering is 0 in the same frame, and the throttle coasts from there.
  Key_Bindings_CS::IsRightButtonPressing = false;
  Step();
  EXPECT_EQ(input->currentAxis.x, 0);
  EXPECT_LT(input->currentAxis.y, 0.25f);
  EXPECT_NEAR(input->currentAxis.y, 0.25f - 0.2f * 0.025f, 1e-5f);
}

// With no throttle at all the quarter throttle does not set in: the tank pivots on the spot, both
// sides at +0.5 for a left turn.
TEST_F(WheelControl, SteeringAtStandstillKeepsTheLastThrottleTarget) {
  MakeDrive();
  input->targetAxis.y = 0;
  Key_Bindings_CS::IsLeftButtonPressing = true;
  StepSeconds(1);
  EXPECT_EQ(input->currentAxis.y, 0);
  EXPECT_EQ(drive->wheelLeftRate, 0.5f);
  EXPECT_EQ(drive->wheelRightRate, 0.5f);
}

// Speed_Control would turn the zero axes into zero rates, so the 0.3 surviving ten frames shows
// that it does not run for this drive, even with a button held.
TEST_F(WheelControl, ATankNobodyDrivesKeepsItsRates) {
  MakeDrive(false);
  drive->wheelLeftRate = 0.3f;
  Key_Bindings_CS::IsForwardButtonPressing = true;
  Step(10);
  EXPECT_EQ(drive->moveAxis, Vector2(0, 0));
  EXPECT_EQ(drive->wheelLeftRate, 0.3f);
}

// Parking brake: the physics-step steps read the hull speed and turn rate the frame measured.
constexpr float kEngaged = -1;  // stoppingTime just past 0.5 s
// A run of equal brake steps, each counting 0.025 s, and the state after the last of them. A
// stoppingTimeAfter of kEngaged asks only for a time above 0.5 s.
struct BrakeStep {
  Vector2 axis;
  float speed, turnRate;
  int steps;
  bool engagedAfter;
  float stoppingTimeAfter;
};

// The brake needs more than 0.5 s: 19 steps make 0.475 s, 21 make 0.525 s. The cases step over 20,
// where rounding would decide. Motion or input before engaging only pauses the clock, as in 12 + 7
// + 2 still steps with 20 moving ones between, while releasing an engaged brake sets it back to 0.
TEST_F(WheelControl, ParkingBrakeEngagesAfterHalfASecondStillAndReleases) {
  const struct {
    const char* name;
    std::vector<BrakeStep> steps;
  } cases[] = {
      {"engages after more than 0.5 s without input and motion",
       {{{0, 0}, 0, 0, 19, false, 0.475f}, {{0, 0}, 0, 0, 2, true, kEngaged}}},
      {"not while moving faster than 0.5 m/s", {{{0, 0}, 0.6f, 0, 40, false, 0}}},
      {"not while turning faster than 0.5 rad/s", {{{0, 0}, 0, 0.7f, 40, false, 0}}},
      {"released by input", {{{0, 0}, 0, 0, 21, true, kEngaged}, {{0, 0.1f}, 0, 0, 1, false, 0}}},
      {"released by speed", {{{0, 0}, 0, 0, 21, true, kEngaged}, {{0, 0}, 0.51f, 0, 1, false, 0}}},
      {"released by turn rate", {{{0, 0}, 0, 0, 21, true, kEngaged}, {{0, 0}, 0, 0.51f, 1, false, 0}}},
      {"standing time of earlier stops counts on",
       {{{0, 0}, 0, 0, 12, false, 0.3f}, {{0, 0}, 2, 0, 10, false, 0.3f}, {{0, 0.5f}, 2, 0, 10, false, 0.3f},
        {{0, 0}, 0, 0, 7, false, 0.475f}, {{0, 0}, 0, 0, 2, true, kEngaged}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDrive(false);
    drive->stoppingTime = 0;  // the start frame's physics step counted already
    for (const BrakeStep& s : c.steps) {
      for (int i = 0; i < s.steps; ++i) {
        // Control_Parking_Brake is called without stepping a frame, so the measured speeds are
        // supplied by hand and nothing overwrites them.
        drive->moveAxis = s.axis;
        drive->currentVelocityMag = s.speed;
        drive->currentAngularVelocityMag = s.turnRate;
        drive->Control_Parking_Brake();
      }
      EXPECT_EQ(drive->parkingBrake, s.engagedAfter);
      if (s.stoppingTimeAfter == kEngaged) {
        EXPECT_GT(drive->stoppingTime, 0.5f);
      } else {
        EXPECT_NEAR(drive->stoppingTime, s.stoppingTimeAfter, 1e-5f);
      }
      // The brake holds the hull against sliding and yawing but leaves height, pitch and roll
      // free. Comparing the whole mask also proves that a release clears every bit.
      EXPECT_EQ(body->constraints(), s.engagedAfter ? uint32_t(kFreezePositionX | kFreezePositionZ | kFreezeRotationY)
                                                    : uint32_t(kConstraintsNone));
    }
    Destroy(drive->gameObject());
    Step();
  }
}

TEST_F(WheelControl, ADriveWithoutAHullRemovesItself) {
  log::Capture capture;
  log::SetEchoToStderr(false);
  // A Ref turns false once its component is destroyed, where a plain pointer could not be tested.
  Ref<Wheel_Control_CS> lonely = MakeWith<Wheel_Control_CS>("Lonely");
  Step(2);
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("Lonely: Wheel_Control_CS is not part of a linked tank"));
  EXPECT_FALSE(lonely);
}

// The button stays held across the resume, so the throttle must pick up again without a new press.
TEST_F(WheelControl, PauseSwitchesTheDriveOff) {
  MakeDrive();
  drive->gameObject().BroadcastMessage("Pause", true);
  EXPECT_FALSE(drive->enabled());
  Key_Bindings_CS::IsForwardButtonPressing = true;
  Step(5);
  EXPECT_EQ(drive->moveAxis.y, 0);
  drive->gameObject().BroadcastMessage("Pause", false);
  Step(5);
  EXPECT_GT(drive->moveAxis.y, 0);
}

// The hull steps need a simulated hull on the ground.
class HullSteps : public WheelControl {
 protected:
  // The box is 1 m thick and centred at -0.5, which puts the top of the ground at y = 0.
  HullSteps() {
    Physics();
    GameObject* ground = Make("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
  }
  // Gravity and downforce are off, so a change in velocity comes from the step under test. The
  // hull box is 1 m high: at height 0.6 its underside is 0.1 m above the ground. No frame runs
  // after the placing, so what a test sets next reaches the step unchanged.
  void PlaceHull(float height) {
    MakeDrive();
    drive->gameObject().SetLayer(11);
    drive->gameObject().AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    drive->gameObject().transform().SetPosition({0, height, 0});
    body->SetUseGravity(false);
    drive->downforce = 0;
  }
};

TEST_F(HullSteps, AntiSlipTurnsTheVelocityTowardsTheHullsHeading) {
  PlaceHull(0.6f);
  drive->moveAxis = {0.5f, 1};
  body->SetVelocity({3, 0, 4});
  drive->currentVelocityMag = 5;
  drive->Anti_Slip();
  // 32 m/s per second for one 0.025 s step: 0.8 m/s towards (0, 0, 5).
  const Vector3 v = body->velocity();
  // The change needed is (-3, 0, 1), about 3.16 m/s long, so one step covers only 0.8 of it and
  // ends near (2.24, 0, 4.25). The speed of 5 is kept as the target, not just the forward part of
  // 4.
  const Vector3 expected = Vector3(3, 0, 4) + glm::normalize(Vector3(-3, 0, 1)) * 0.8f;
  EXPECT_NEAR(v.x, expected.x, 1e-4f);
  EXPECT_NEAR(v.z, expected.z, 1e-4f);
}

// Without input one call takes a tenth off both horizontal parts, forward as well as sideways, and
// leaves the vertical speed alone.
TEST_F(HullSteps, AntiSlipDampsSideSlipWithoutInputAndSkipsAirborneHulls) {
  PlaceHull(0.6f);
  drive->moveAxis = {0, 0};
  body->SetVelocity({1, 0.5f, 2});
  drive->Anti_Slip();
  EXPECT_NEAR(body->velocity().x, 0.9f, 1e-5f);
  EXPECT_NEAR(body->velocity().y, 0.5f, 1e-5f);
  EXPECT_NEAR(body->velocity().z, 1.8f, 1e-5f);

  drive->gameObject().transform().SetPosition({0, 5, 0});  // airborne: the ground ray misses
  Step();
  // Velocity and axes are set after the frame, which could have changed them.
  body->SetVelocity({1, 0, 2});
  drive->moveAxis = {0, 0};
  drive->Anti_Slip();
  EXPECT_NEAR(body->velocity().x, 1, 1e-5f);
}

// A small throttle is enough to rule out the damping, which would have made x 0.9, and without
// steering at this speed the velocity is not turned either.
TEST_F(HullSteps, AntiSlipLeavesSlowStraightDrivingAlone) {
  PlaceHull(0.6f);
  drive->moveAxis = {0, 0.1f};
  body->SetVelocity({1, 0, 2});
  drive->currentVelocityMag = 2.2f;
  drive->Anti_Slip();
  EXPECT_NEAR(body->velocity().x, 1, 1e-5f);
}

// A single call removes the whole yaw rate and keeps pitch and roll; any steering, here 0.3,
// leaves the yaw to the driver.
TEST_F(HullSteps, AntiSpinStopsTheYawWhileNotSteering) {
  PlaceHull(3);
  body->SetAngularVelocity({0.2f, 1.5f, 0.1f});
  drive->moveAxis = {0, 1};
  drive->Anti_Spin();
  EXPECT_EQ(body->angularVelocity(), Vector3(0.2f, 0, 0.1f));
  body->SetAngularVelocity({0, 1.5f, 0});
  drive->moveAxis = {0.3f, 1};
  drive->Anti_Spin();
  EXPECT_EQ(body->angularVelocity().y, 1.5f);
}

TEST_F(HullSteps, DestructionFreesTheHullAfterTheNextPhysicsStep) {
  PlaceHull(3);
  // Flag and constraints are set together, as an engaged brake would have them, without stepping
  // through the half second.
  drive->parkingBrake = true;
  body->SetConstraints(kFreezePositionX | kFreezePositionZ | kFreezeRotationY);
  drive->gameObject().BroadcastMessage("Destroyed_Linkage");
  EXPECT_NE(body->constraints(), 0u);  // still braked until the step has run
  Step();
  EXPECT_EQ(body->constraints(), 0u);
  // Looked up through the body, because the drive pointer no longer refers to a live component.
  EXPECT_EQ(body->gameObject().GetComponent<Wheel_Control_CS>(), nullptr) << "the drive is gone, the hull stays";
}

}  // namespace
}  // namespace tb
