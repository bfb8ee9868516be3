// The built tank driven headless by the on-screen button flags on level ground.
#include <gtest/gtest.h>

#include <cmath>

#include "TankFixture.h"
#include "core/Key_Bindings_CS.h"
#include "mobility/Culling_Control_CS.h"
#include "mobility/Track_Scroll_CS.h"
#include "mobility/Wheel_Sync_CS.h"
#include "platform/math/MathUtil.h"

namespace tb {
namespace {

// Drives the tank built by TankFixture through the static button flags and checks how the hull
// really moves. SetUp lets the tank settle and records a start pose; the tests then set flags,
// step frames of 0.025 s and compare position, heading and speed with loose bounds, because the
// result comes out of the physics simulation. A flag stays pressed until code clears it, so a test
// that changes manoeuvre must release the old button first.
class TankDrive : public test::TankFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(MakeTank(), nullptr);
    StepSeconds(1);  // settle on the springs, parking brake on
    start = hull->position();
    startHeading = heading();
  }
  // Hull travel since the start, along its starting heading (forward +) and across it.
  float along() const { return (hull->position() - start).z; }
  // World x and z serve as across and along only because MakeTank is called with its default yaw
  // of 0.
  float across() const { return (hull->position() - start).x; }
  float speed() const { return glm::length(hullBody()->velocity()); }
  // Runs frames for seconds and returns how far the hull turned (degrees, right positive),
  // summed frame by frame so whole turns count.
  float TurnDuring(float seconds) {
    float turned = 0, last = heading();
    // Rounds to the nearest frame count, so a float quotient just under 60 for 1.5 s still gives
    // 60 frames.
    for (int i = 0; i < int(seconds / 0.025f + 0.5f); ++i) {
      Step();
      // heading() comes from atan2 and jumps at 180 degrees: going from 179 to -179 gives -358,
      // which has to count as a turn of 2.
      turned += Fold(heading() - last);
      last = heading();
    }
    return turned;
  }

  Vector3 start{0.0f};
  float startHeading = 0;
};

TEST_F(TankDrive, ForwardForFourSecondsThenStop) {
  ASSERT_TRUE(drive->parkingBrake);
  Key_Bindings_CS::IsForwardButtonPressing = true;
  StepSeconds(4);
  EXPECT_GE(along(), 10.0f);
  EXPECT_LT(std::fabs(across()), 0.1f * along());
  EXPECT_LT(std::fabs(Fold(heading() - startHeading)), 5.0f);
  EXPECT_FALSE(drive->parkingBrake);
  EXPECT_GT(speed(), 5.0f);
  EXPECT_LT(speed(), drive->maxSpeed * 1.1f);

  Key_Bindings_CS::IsForwardButtonPressing = false;
  Key_Bindings_CS::IsStopButtonPressing = true;
  const float stopAt = along();
  float stopped = -1;
  for (int frame = 0; frame < 160 && stopped < 0; ++frame) {
    Step();
    // frame + 1 because the step has already run; stopped keeps its -1 if the hull is still moving
    // after 160 frames, which is 4 s.
    if (speed() < 0.1f) stopped = float(frame + 1) * 0.025f;
  }
  ASSERT_GE(stopped, 0) << "still moving at " << speed() << " m/s after 4 s";
  EXPECT_LT(stopped, 3.0f);
  EXPECT_LT(along() - stopAt, 12.0f);
  Key_Bindings_CS::IsStopButtonPressing = false;
  // The brake needs more than 0.5 s without input and motion, so one second is enough for it to
  // engage.
  StepSeconds(1);
  EXPECT_TRUE(drive->parkingBrake);
}

TEST_F(TankDrive, CoastsWhenTheButtonIsReleased) {
  Key_Bindings_CS::IsForwardButtonPressing = true;
  StepSeconds(3);
  const float topSpeed = speed();
  Key_Bindings_CS::IsForwardButtonPressing = false;
  StepSeconds(2);
  // The throttle falls by 0.2 per second: after 2 s the wheels still turn at 60 %.
  EXPECT_NEAR(drive->moveAxis.y, 0.6f, 0.01f);
  EXPECT_LT(speed(), topSpeed);
  EXPECT_GT(speed(), 0.4f * topSpeed);
  // The throttle needs 3 of these 4 seconds to reach zero, which leaves about one second for the
  // hull to come to rest.
  StepSeconds(4);
  EXPECT_LT(speed(), 0.1f);
}

TEST_F(TankDrive, TurnsOnTheSpot) {
  Key_Bindings_CS::IsRightButtonPressing = true;
  const float right = TurnDuring(3);
  EXPECT_GT(right, 60.0f) << "a pivot to the right turns the nose towards +x";
  const Vector3 moved = hull->position() - start;
  EXPECT_LT(std::hypot(moved.x, moved.z), 1.0f) << "on the spot";
  Key_Bindings_CS::IsRightButtonPressing = false;
  Key_Bindings_CS::IsLeftButtonPressing = true;
  // The hull still spins to the right when this starts, and that part counts against the left
  // turn, hence the lower bound.
  EXPECT_LT(TurnDuring(2), -30.0f);
}

TEST_F(TankDrive, SteersWhileDrivingAndMirrorsInReverse) {
  Key_Bindings_CS::IsForwardButtonPressing = true;
  Key_Bindings_CS::IsRightButtonPressing = true;
  const Vector3 before = hull->forward();
  EXPECT_GT(TurnDuring(1.5f), 15.0f);
  EXPECT_GT(glm::dot(hull->position() - start, before), 1.0f) << "moving forward while turning";
  test::ReleaseDriveButtons();
  Key_Bindings_CS::IsStopButtonPressing = true;
  StepSeconds(2);
  test::ReleaseDriveButtons();
  // The first turn left the hull at a new heading, so the reverse run is measured from a fresh
  // position and facing instead of along().
  const Vector3 at = hull->position();
  const Vector3 facing = hull->forward();
  Key_Bindings_CS::IsBackwardButtonPressing = true;
  Key_Bindings_CS::IsRightButtonPressing = true;
  EXPECT_LT(TurnDuring(1.5f), -10.0f) << "reversing with right swings the nose left";
  EXPECT_LT(glm::dot(hull->position() - at, facing), -0.5f) << "moving backward while turning";
}

TEST_F(TankDrive, ReversesAtHalfCommand) {
  Key_Bindings_CS::IsBackwardButtonPressing = true;
  StepSeconds(4);
  EXPECT_LT(along(), -5.0f);
  // speed() has no sign; the check on along() is what proves the direction.
  EXPECT_NEAR(speed(), 0.5f * drive->maxSpeed, 0.2f * drive->maxSpeed);
}

TEST_F(TankDrive, TracksAndSyncedWheelsMoveWithTheDrive) {
  Track_Scroll_CS* track = hull->Find("Track_L")->GetComponent<Track_Scroll_CS>();
  Transform* idler = hull->Find("Create_IdlerWheels/IdlerWheel_L");
  ASSERT_NE(track, nullptr);
  const float idlerStart = idler->localEulerAngles().y;
  // No camera sees the tank here, so culling would keep the animation off.
  hull->GetComponent<Culling_Control_CS>()->SetEnabled(false);
  track->SetEnabled(true);
  Key_Bindings_CS::IsForwardButtonPressing = true;
  StepSeconds(1);
  EXPECT_GT(track->offset.y, 0.5f) << "the belt's texture runs backwards under the tank";
  EXPECT_GT(std::fabs(Fold(idler->localEulerAngles().y - idlerStart)), 1.0f);
}

}  // namespace
}  // namespace tb
