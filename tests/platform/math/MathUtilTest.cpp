/*
 * Pins the numeric results of the angle, damping, stepping and interpolation helpers, mostly with
 * tables of inputs and expected values. Angles are in degrees, and the angle variants are checked
 * against plain scalar behaviour: a turn is reduced to its shortest signed form, then treated like
 * a number. The damping tests pass a velocity by reference that holds state between calls, so a
 * sequence of steps must reuse one variable, while independent cases start from a fresh one.
 * Comparisons are exact where a result must be the target itself, and tolerant where rounding is
 * expected.
 */
#include "platform/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tb {
namespace {

// The range is open at -180 and closed at 180, so both -180 and 180 give 180. Just past the edge,
// 180.5 becomes 180.5 - 360 = -179.5, and several whole turns are removed at once, as in 540 ->
// 180.
TEST(Fold, MapsIntoMinus180To180) {
  struct Case { float in, out; };
  const Case cases[] = {
      {0, 0},       {90, 90},     {180, 180},  {180.5f, -179.5f}, {190, -170}, {270, -90},
      {359, -1},    {360, 0},     {540, 180},  {720, 0},          {-90, -90},  {-180, 180},
      {-181, 179},  {-360, 0},    {-450, -90}, {1e-7f, 1e-7f},
      {-1e-7f, 0},  // -1e-7 + 360 rounds to 360 in single precision, which folds to 0
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Fold(c.in), c.out) << "Fold(" << c.in << ")";
}

TEST(Fold, DeltaAngleIsShortestSignedTurn) {
  struct Case { float from, to, delta; };
  // From 350 to 10 the raw difference is -340, which folds to +20. From -720 to 90 it is 810,
  // which folds to 90. An exact half turn has no shorter side and counts as positive.
  const Case cases[] = {{10, 30, 20}, {30, 10, -20}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {-720, 90, 90}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DeltaAngle(c.from, c.to), c.delta) << c.from << " -> " << c.to;
}

// Expected values: the damping recurrence evaluated step by step in single precision.
TEST(SmoothDamp, FollowsTheDampingRecurrence) {
  struct Case { float current, target, velocity, smoothTime, maxSpeed, dt, result, velocityOut; };
  // The capped rows can be checked against the others: with maxSpeed 2 and smoothTime 1 the
  // distance of 10 is cut to 2, so the fourth row is a fifth of the first, 0.17263412 / 5 =
  // 0.034526825, and its velocity shrinks in the same ratio.
  const Case cases[] = {
      {0, 10, 0, 1, kInfinity, 0.1f, 0.17263412f, 3.2757885f},
      {0, 10, 0, 0.3f, kInfinity, 0.025f, 0.12210083f, 9.4075222f},
      {5, -3, 2, 0.5f, kInfinity, 0.05f, 4.9437871f, -3.9309464f},
      {0, 10, 0, 1, 2, 0.1f, 0.034526825f, 0.65515774f},      // change capped to maxSpeed * smoothTime
      {0, 100, 0, 0.2f, 5, 0.025f, 0.026230872f, 1.9475383f},  // cap
      {10, 0, -1, 1e-5f, kInfinity, 0.02f, 0.00026525941f, -5.2919583f},  // smoothTime raised to 1e-4
      {0, 1, -50, 0.1f, kInfinity, 0.1f, -0.17647052f, 13.235293f},       // moving away first
      {3, 3, 1.5f, 1, kInfinity, 0.1f, 3.1228421f, 0.98273659f},          // at the target, drifting up
  };
  for (const Case& c : cases) {
    // The velocity is both input and output, so each case works on a copy and leaves the const
    // table alone.
    float velocity = c.velocity;
    const float result = SmoothDamp(c.current, c.target, velocity, c.smoothTime, c.maxSpeed, c.dt);
    EXPECT_FLOAT_EQ(result, c.result) << c.current << " -> " << c.target;
    // A wrong velocity would not show in this step's position but would spoil the next step, so it
    // is checked as well.
    EXPECT_FLOAT_EQ(velocity, c.velocityOut) << c.current << " -> " << c.target;
  }
}

TEST(SmoothDamp, ReachingOrPassingTheTargetStopsOnIt) {
  struct Case { float current, target, velocity; };
  // The rows pass the target from below, from above and in the negative direction, then start on
  // it. At the target a velocity of 0 or -1 stops there, whereas the +1.5 row in the table above
  // drifts up.
  const Case cases[] = {{0, 1, 50}, {0, -1, -50}, {2, 1, -50}, {3, 3, 0}, {3, 3, -1}};
  for (const Case& c : cases) {
    float velocity = c.velocity;
    // Exact equality on purpose: the target itself must come back, not a value close to it, and
    // the zero velocity keeps the next step from carrying on past it.
    EXPECT_EQ(SmoothDamp(c.current, c.target, velocity, 0.1f, kInfinity, 0.1f), c.target) << c.current;
    EXPECT_EQ(velocity, 0.0f);
  }
}

TEST(SmoothDamp, ConvergesWithoutOvershootAndRespectsCap) {
  float x = 0, v = 0;
  // 40 steps of 0.025 s make 1 s, twice the smooth time. v carries over from step to step;
  // resetting it would restart the motion from rest each time.
  for (int i = 0; i < 40; ++i) x = SmoothDamp(x, 10, v, 0.5f, kInfinity, 0.025f);
  EXPECT_FLOAT_EQ(x, 9.0797005f);
  EXPECT_FLOAT_EQ(v, 2.9449599f);
  for (int i = 0; i < 400; ++i) {
    x = SmoothDamp(x, 10, v, 0.5f, kInfinity, 0.025f);
    ASSERT_LE(x, 10.0f);
  }
  EXPECT_NEAR(x, 10.0f, 1e-4f);

  // With a cap the rate climbs to just below maxSpeed and stays there.
  x = 0, v = 0;
  // At no more than 4 units per second, 5 s cover at most 20 of the 1000 units, so the cap is in
  // force through the whole loop.
  for (int i = 0; i < 200; ++i) {
    const float before = x;
    x = SmoothDamp(x, 1000, v, 0.3f, 4, 0.025f);
    ASSERT_LE(v, 4.0f);
    ASSERT_LE(x - before, 4.0f * 0.025f);
  }
  EXPECT_GT(v, 3.8f);
}

TEST(SmoothDamp, VectorMovesAlongTheLineAndStopsOnTarget) {
  Vector3 v(0);
  const Vector3 target(3, 0, 4);
  Vector3 p = SmoothDamp(Vector3(0), target, v, 1, kInfinity, 0.1f);
  // Same factor as the scalar case: each axis moves like the scalar smooth-damp of its own.
  float sv = 0;
  // The target (3, 0, 4) lies 5 away from the origin, so the scalar run from 0 to 5 gives the
  // expected length of both the step and the velocity.
  const float s = SmoothDamp(0, 5, sv, 1, kInfinity, 0.1f);
  EXPECT_NEAR(glm::length(p), s, 1e-5f);
  EXPECT_NEAR(glm::length(v), sv, 1e-5f);
  EXPECT_NEAR(p.x / p.z, 0.75f, 1e-5f);

  // Cap: the change is limited in length, not per axis.
  v = Vector3(0);
  // The distance is 500 and the cap 2 * 1 = 2. Capping x and z separately would leave a change of
  // length 2.83 and a step about 1.4 times too long.
  p = SmoothDamp(Vector3(0), Vector3(300, 0, 400), v, 1, 2, 0.1f);
  sv = 0;
  EXPECT_NEAR(glm::length(p), SmoothDamp(0, 500, sv, 1, 2, 0.1f), 1e-5f);

  v = Vector3(50, 0, 0);
  EXPECT_EQ(SmoothDamp(Vector3(0), Vector3(1, 0, 0), v, 0.1f, kInfinity, 0.1f), Vector3(1, 0, 0));
  EXPECT_EQ(v, Vector3(0));
}

TEST(SmoothDamp, AngleTakesTheShortWayRound) {
  float v = 0;
  const float a = SmoothDampAngle(350, 10, v, 0.2f, kInfinity, 0.025f);
  EXPECT_GT(a, 350.0f);  // moves up through 360, not down through 180
  float sv = 0;
  // 350 to 10 is handled as 350 to 370, and the result is not folded back, so an angle that keeps
  // turning can grow past 360.
  EXPECT_FLOAT_EQ(a, SmoothDamp(350, 370, sv, 0.2f, kInfinity, 0.025f));
}

TEST(MoveTowards, StepsByAtMostTheAmount) {
  struct Case { float current, target, maxDelta, result; };
  // The step ends on the target when the rest is no larger than the amount, as in {7, 10, 100}. A
  // negative amount moves away from the target: 0 towards 10 by -1 gives -1.
  const Case cases[] = {
      {0, 10, 3, 3}, {0, -10, 3, -3}, {0, 3, 3, 3}, {0, 2.5f, 3, 2.5f}, {5, 5, 1, 5}, {0, 10, -1, -1}, {7, 10, 100, 10},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.result) << c.current;

  EXPECT_EQ(MoveTowards(Vector3(0), Vector3(3, 0, 4), 5), Vector3(3, 0, 4));  // rest equals the amount
  EXPECT_EQ(MoveTowards(Vector3(0), Vector3(3, 0, 4), 6), Vector3(3, 0, 4));
  // The way is (3, 0, 4) with length 5, so an amount of 2.5 covers half of it: (1.5, 0, 2).
  const Vector3 step = MoveTowards(Vector3(1, 1, 1), Vector3(4, 1, 5), 2.5f);
  EXPECT_NEAR(step.x, 1 + 1.5f, 1e-6f);
  EXPECT_NEAR(step.z, 1 + 2.0f, 1e-6f);
  // With no distance left there is no direction to normalise; dividing by the zero length would
  // give NaN.
  EXPECT_EQ(MoveTowards(Vector3(2), Vector3(2), 0), Vector3(2));
}

TEST(MoveTowards, AngleTakesTheShortWayAndEndsOnTarget) {
  struct Case { float current, target, maxDelta, result; };
  // Once the rest fits the amount, the target is returned as it was given: 350 to 10 by 20 yields
  // 10, not 370, and 0 to -720, the same direction, yields -720 at once.
  const Case cases[] = {
      {350, 10, 5, 355}, {10, 350, 5, 5}, {350, 10, 20, 10}, {350, 10, 30, 10}, {0, 90, 10, 10}, {0, -720, 1, -720},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(MoveTowardsAngle(c.current, c.target, c.maxDelta), c.result) << c.current << " -> " << c.target;
}

TEST(Angle, UnsignedAndSigned) {
  EXPECT_FLOAT_EQ(Angle(Vector3(1, 0, 0), Vector3(0, 0, 1)), 90);
  EXPECT_FLOAT_EQ(Angle(Vector3(1, 0, 0), Vector3(-2, 0, 0)), 180);
  EXPECT_NEAR(Angle(Vector3(1, 0, 0), Vector3(1, 1, 0)), 45, 1e-4f);
  // A zero vector has no direction, and the result is defined as 0 instead of NaN.
  EXPECT_EQ(Angle(Vector3(0), Vector3(1, 0, 0)), 0);
  // For parallel vectors a cosine rounded just above 1 would turn acos into NaN.
  EXPECT_EQ(Angle(Vector3(2, 2, 2), Vector3(1, 1, 1)), 0);

  // A positive turn about +y takes +z towards +x.
  EXPECT_FLOAT_EQ(SignedAngle(Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)), 90);
  EXPECT_FLOAT_EQ(SignedAngle(Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0)), -90);
  // The axis only picks the sign; its length does not matter.
  EXPECT_NEAR(SignedAngle(Vector3(0, 0, 1), Vector3(1, 5, 1), Vector3(0, 7, 0)),
              Angle(Vector3(0, 0, 1), Vector3(1, 5, 1)), 1e-5f);
}

TEST(Scalar, ClampLerpRepeatPingPong) {
  EXPECT_EQ(Clamp(5.0f, 0.0f, 3.0f), 3.0f);
  EXPECT_EQ(Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Lerp(2, 4, 0.5f), 3);
  // Lerp limits its factor to 1, while the unclamped form continues the line: 2 + 2 * 2 = 6.
  EXPECT_EQ(Lerp(2, 4, 2), 4);
  EXPECT_EQ(LerpUnclamped(2, 4, 2), 6);
  EXPECT_EQ(InverseLerp(2, 4, 3), 0.5f);
  EXPECT_EQ(InverseLerp(2, 4, 9), 1);
  // An empty range would divide by zero, so 0 is expected.
  EXPECT_EQ(InverseLerp(2, 2, 9), 0);
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  struct Case { float t, length, repeat, pingPong; };
  // Repeat wraps negative input upwards, -1 + 3 = 2. PingPong has a period of twice the length: 4
  // is on the way back, 6 - 4 = 2, and 7.5 - 6 = 1.5 is rising again.
  const Case cases[] = {{0, 3, 0, 0}, {1, 3, 1, 1}, {4, 3, 1, 2}, {-1, 3, 2, 1}, {7.5f, 3, 1.5f, 1.5f}, {6, 3, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Repeat(c.t, c.length), c.repeat) << c.t;
    EXPECT_FLOAT_EQ(PingPong(c.t, c.length), c.pingPong) << c.t;
  }
  // -1e-9 + 360 rounds to exactly 360 in single precision, which the half-open range [0, 360) must
  // not let through.
  const float r = Repeat(-1e-9f, 360);
  EXPECT_TRUE(r >= 0 && r < 360);
}

}  // namespace
}  // namespace tb
