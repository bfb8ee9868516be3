// How the player's tank handles, measured on the built tank at the player's top speed (8 m/s, as
// the battle's spawn points set it) on level ground, at 40 and at 60 frames a second: top speed,
// turn rate on the spot and while driving, stopping distance, no surge when the pad is let go
// in a turn, and a turn that ends within a few degrees of the release. bench/README.md records
// the figures ("Handling").
#include <gtest/gtest.h>

#include <cmath>

#include "TankFixture.h"
#include "core/Key_Bindings_CS.h"
#include "platform/math/MathUtil.h"

namespace tb {
namespace {

constexpr float kPlayerTopSpeed = 8;

class Handling : public test::TankFixture, public ::testing::WithParamInterface<float> {
 protected:
  void SetUp() override {
    ASSERT_NE(MakeTank(), nullptr);
    drive->maxSpeed = kPlayerTopSpeed;  // before the wheels start, as a spawn point does
    Run(1);
  }
  float frame() const { return 1.0f / GetParam(); }
  void Run(float seconds) { StepSeconds(seconds, frame()); }
  float speed() const { return glm::length(hullBody()->velocity()); }
  // Runs frames for seconds; returns how far the hull turned (degrees, right positive) and the
  // highest speed seen.
  struct Span {
    float turned = 0, topSpeed = 0, travelled = 0;
  };
  Span During(float seconds) {
    Span s;
    float last = heading();
    Vector3 at = hull->position();
    for (int i = 0; i < int(seconds / frame() + 0.5f); ++i) {
      Step(1, frame());
      s.turned += Fold(heading() - last);
      last = heading();
      s.topSpeed = std::max(s.topSpeed, speed());
      s.travelled += glm::length(hull->position() - at);
      at = hull->position();
    }
    return s;
  }
};

TEST_P(Handling, TopSpeedAndStoppingDistance) {
  Key_Bindings_CS::IsForwardButtonPressing = true;
  Run(5);
  const float top = speed();
  EXPECT_NEAR(top, 8.0f, 0.5f);
  Key_Bindings_CS::IsForwardButtonPressing = false;
  Key_Bindings_CS::IsStopButtonPressing = true;
  const Span stop = During(3);
  EXPECT_LT(speed(), 0.1f);
  EXPECT_NEAR(stop.travelled, 2.2f, 0.6f) << "stopping distance from " << top << " m/s";
}

TEST_P(Handling, TurnRatesOnTheSpotAndWhileDriving) {
  Key_Bindings_CS::IsRightButtonPressing = true;
  Run(1);
  const float pivot = During(2).turned / 2;
  EXPECT_NEAR(pivot, 97.0f, 10.0f) << "degrees a second on the spot: " << pivot;
  test::ReleaseDriveButtons();
  Run(1);
  Key_Bindings_CS::IsForwardButtonPressing = true;
  Key_Bindings_CS::IsRightButtonPressing = true;
  Run(2);
  const Span turn = During(2);
  EXPECT_NEAR(turn.turned / 2, 61.0f, 8.0f) << "degrees a second, full forward and right: " << turn.turned / 2;
  EXPECT_NEAR(turn.travelled / 2, 4.4f, 1.0f) << "metres a second in the turn";
}

// Letting go of forward and right together: the throttle of the turn (1, one side braked) must
// not drive both sides at full once the steering has gone.
TEST_P(Handling, LettingGoInATurnDoesNotSurge) {
  Key_Bindings_CS::IsForwardButtonPressing = true;
  Key_Bindings_CS::IsRightButtonPressing = true;
  Run(3);
  const float inTurn = speed();
  ASSERT_GT(inTurn, 3.0f);
  test::ReleaseDriveButtons();
  const Span after = During(1.5f);
  EXPECT_LT(after.topSpeed, inTurn + 0.3f) << "from " << inTurn << " m/s";
  EXPECT_LT(speed(), inTurn);
}

// Releasing forward alone while right stays held keeps the turn as it was.
TEST_P(Handling, ReleasingForwardInATurnKeepsTheTurn) {
  Key_Bindings_CS::IsForwardButtonPressing = true;
  Key_Bindings_CS::IsRightButtonPressing = true;
  Run(3);
  const float inTurn = speed();
  Key_Bindings_CS::IsForwardButtonPressing = false;
  const Span after = During(1);
  EXPECT_LT(after.topSpeed, inTurn + 0.3f);
  EXPECT_GT(after.turned, 15.0f);
}

TEST_P(Handling, ATurnEndsWithinAFewDegreesOfTheRelease) {
  Key_Bindings_CS::IsRightButtonPressing = true;
  Run(2);
  test::ReleaseDriveButtons();
  EXPECT_LT(std::fabs(During(2).turned), 5.0f) << "on the spot";

  Key_Bindings_CS::IsForwardButtonPressing = true;
  Key_Bindings_CS::IsRightButtonPressing = true;
  Run(3);
  Key_Bindings_CS::IsRightButtonPressing = false;
  EXPECT_LT(std::fabs(During(2).turned), 4.0f) << "driving on with forward held";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Handling, ::testing::Values(40.0f, 60.0f),
                         [](const ::testing::TestParamInfo<float>& info) { return std::to_string(int(info.param)) + "fps"; });

}  // namespace
}  // namespace tb
