// Hinges for the running gear: angle sense, spring towards a target, limits, free axles, and a
// 2,000 kg hull resting on sprung arms and wheels.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestUtil.h"
#include "TankRig.h"

namespace tb {
namespace {

using test::At;

// A 1 m rod hinged to the world at its end.
struct Pendulum {
  BodyId rod;
  JointId hinge;
};
Pendulum MakePendulum(PhysicsWorld& w, HingeSettings h) {
  BodySettings s = At(BodyType::Dynamic, Vector3(0, 0, -0.5f), 10);
  s.angularDrag = 0;
  const BodyId rod = w.CreateBody(s);
  w.CreateCollider(rod, test::Box(Vector3(0.05f, 0.05f, 0.5f), 10));
  h.a = rod;
  h.anchor = Vector3(0.0f);
  h.axis = Vector3(1, 0, 0);
  return {rod, w.CreateHinge(h)};
}

TEST(Joint, HingeAngleGrowsInTheEngineRotationSense) {
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  Pendulum p = MakePendulum(w, {});
  // Turning about the hinge: the rod's centre, 0.5 m out along -z, moves with ω × r.
  const float rate = glm::radians(20.0f) / w.fixedStep() / 10;
  w.SetAngularVelocity(p.rod, Vector3(rate, 0, 0));
  w.SetVelocity(p.rod, glm::cross(Vector3(rate, 0, 0), Vector3(0, 0, -0.5f)));
  test::StepN(w, 10);
  EXPECT_NEAR(w.hingeAngle(p.hinge), 20, 0.5f);
  // +20 about x lifts the rod's far end (it points along -z): its centre rises.
  EXPECT_GT(w.position(p.rod).y, 0.1f);
  EXPECT_NEAR(glm::length(w.position(p.rod)), 0.5f, 1e-3f);  // still on its hinge
}

TEST(Joint, SpringTurnsTowardsItsTarget) {
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  HingeSettings h;
  h.useSpring = true;
  h.spring = 500;
  h.damper = 60;
  h.targetAngle = 30;
  Pendulum p = MakePendulum(w, h);
  test::StepN(w, 200);
  EXPECT_NEAR(w.hingeAngle(p.hinge), 30, 0.5f);
  w.SetHingeSpring(p.hinge, 500, 60, -45);
  test::StepN(w, 200);
  EXPECT_NEAR(w.hingeAngle(p.hinge), -45, 0.5f);
}

TEST(Joint, LimitsStopTheTurn) {
  PhysicsWorld w;  // gravity pulls the rod's end down: negative angles
  HingeSettings h;
  h.useLimits = true;
  h.minAngle = -25;
  h.maxAngle = 10;
  Pendulum p = MakePendulum(w, h);
  test::StepN(w, 120);
  EXPECT_NEAR(w.hingeAngle(p.hinge), -25, 1.5f);
}

TEST(Joint, AxleSpinsFreelyAboutItsAxisOnly) {
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  BodySettings s = At(BodyType::Dynamic, Vector3(0, 2, 0), 100);
  s.maxAngularVelocity = 100;
  s.angularDrag = 0;
  const BodyId wheel = w.CreateBody(s);
  w.CreateCollider(wheel, test::Sphere(0.5f, 9));
  HingeSettings h;
  h.a = wheel;
  h.anchor = Vector3(0, 2, 0);
  h.axis = Vector3(1, 0, 0);
  const JointId axle = w.CreateHinge(h);
  for (int i = 0; i < 40; ++i) {
    w.AddTorque(wheel, Vector3(500, 300, 200));
    w.Step();
  }
  const Vector3 av = w.angularVelocity(wheel);
  EXPECT_GT(av.x, 10);
  EXPECT_NEAR(av.y, 0, 0.05f);
  EXPECT_NEAR(av.z, 0, 0.05f);
  EXPECT_NEAR(glm::length(w.position(wheel) - Vector3(0, 2, 0)), 0, 1e-3f);
  w.DestroyJoint(axle);
  EXPECT_FALSE(w.IsValid(axle));
}

// A 2,000 kg hull on 4..16 sprung arms of 100 kg, each with a 100 kg wheel, settles and stays at
// rest at the 0.025 s step.
class HullOnWheels : public ::testing::TestWithParam<int> {};

TEST_P(HullOnWheels, SettlesAndStaysAtRest) {
  PhysicsWorld w;
  test::ApplyGameLayerMatrix(w);
  test::Ground(w, 0);
  test::TankRigSettings rs;
  rs.wheelsPerSide = GetParam() / 2;
  const test::TankRig rig = test::BuildTankRig(w, rs);
  test::StepN(w, 280);  // 7 s
  const float settled = w.position(rig.hull).y;
  const Vector3 settledAt = w.position(rig.hull);
  float lo = settled, hi = settled;
  for (int i = 0; i < 120; ++i) {  // 3 s more
    w.Step();
    const Vector3 p = w.position(rig.hull);
    ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
    ASSERT_LT(glm::length(w.velocity(rig.hull)), 0.02f) << "step " << i;
    ASSERT_LT(glm::length(w.angularVelocity(rig.hull)), 0.02f) << "step " << i;
  }
  EXPECT_LT(hi - lo, 0.005f);
  EXPECT_LT(test::AngleBetween(w.rotation(rig.hull), kIdentity), 1.0f);  // level
  EXPECT_LT(glm::length(w.position(rig.hull) - settledAt), 0.005f);  // not creeping
  for (JointId j : rig.suspension) {
    const float a = w.hingeAngle(j);
    EXPECT_GT(a, 0.5f);   // loaded: the wheels are pushed up
    EXPECT_LT(a, 30.5f);  // within the limit
  }
  // Wheels stay on their axles.
  for (size_t i = 0; i < rig.wheels.size(); ++i) {
    const Vector3 wheel = w.position(rig.wheels[i]);
    EXPECT_NEAR(wheel.y, rs.wheelRadius, 0.03f) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(WheelCounts, HullOnWheels, ::testing::Values(4, 8, 12, 16));

TEST(Joint, SpringTooStiffForTheStepIsHeldStable) {
  PhysicsWorld w;
  log::Capture capture;
  log::SetEchoToStderr(false);
  HingeSettings h;
  h.useSpring = true;
  h.spring = 1e9f;
  h.damper = 0;
  h.targetAngle = 40;
  Pendulum p = MakePendulum(w, h);
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("too stiff"));
  w.SetMaxAngularVelocity(p.rod, 1e4f);
  float worst = 0;
  for (int i = 0; i < 200; ++i) {
    w.Step();
    worst = std::max(worst, glm::length(w.angularVelocity(p.rod)));
  }
  EXPECT_TRUE(std::isfinite(w.hingeAngle(p.hinge)));
  EXPECT_LT(worst, 100.0f);  // no blow-up
  EXPECT_LT(std::abs(w.hingeAngle(p.hinge) - 40), 45.0f);
}

TEST(Joint, BadHingesAreClearErrors) {
  PhysicsWorld w;
  const BodyId a = w.CreateBody(At(BodyType::Dynamic, Vector3(0.0f)));
  log::Capture capture;
  log::SetEchoToStderr(false);
  HingeSettings same;
  same.a = a;
  same.b = a;
  EXPECT_FALSE(w.CreateHinge(same));
  EXPECT_TRUE(capture.Contains("two different bodies"));
  HingeSettings axis;
  axis.a = a;
  axis.axis = Vector3(0.0f);
  EXPECT_FALSE(w.CreateHinge(axis));
  EXPECT_TRUE(capture.Contains("anchor or axis"));
  HingeSettings limits;
  limits.a = a;
  limits.useLimits = true;
  limits.minAngle = 10;
  limits.maxAngle = -10;
  EXPECT_FALSE(w.CreateHinge(limits));
  EXPECT_TRUE(capture.Contains("minAngle <= maxAngle"));
  log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

// Driving hard over bumps: every wheel stays on its axle, every arm on its pivot, the hull upright.
TEST(Joint, TankDrivenOverBumpsKeepsItsRunningGearTogether) {
  PhysicsWorld w;
  test::ApplyGameLayerMatrix(w);
  test::MakeBumpyGround(w);
  test::TankRigSettings rs;
  rs.wheelsPerSide = 8;
  rs.position = Vector3(0, 1.3f, 0);
  const test::TankRig rig = test::BuildTankRig(w, rs);
  for (BodyId wheel : rig.wheels) w.SetMaxAngularVelocity(wheel, 25);
  float worstAxle = 0;
  for (int step = 0; step < 400; ++step) {
    // Full torque, one side reversed for a while to turn on the spot.
    const bool turning = step > 200 && step < 280;
    for (size_t i = 0; i < rig.wheels.size(); ++i) {
      const bool left = i < rig.wheels.size() / 2;
      w.AddRelativeTorque(rig.wheels[i], Vector3(turning && left ? -5000.0f : 5000.0f, 0, 0));
    }
    w.Step();
    for (size_t i = 0; i < rig.wheels.size(); ++i) {
      // The arm's far end (its centre plus half its length backwards) is the axle.
      const Vector3 armEnd = w.position(rig.arms[i]) + w.rotation(rig.arms[i]) * Vector3(0, 0, -0.5f * rs.armLength);
      worstAxle = std::max(worstAxle, glm::length(w.position(rig.wheels[i]) - armEnd));
    }
  }
  const Vector3 up = w.rotation(rig.hull) * Vector3(0, 1, 0);
  EXPECT_GT(up.y, 0.9f);
  EXPECT_GT(glm::length(w.position(rig.hull) - rs.position), 5.0f);  // it went somewhere
  EXPECT_LT(worstAxle, 0.03f);  // a wheel of radius 0.4 m stays on its axle
}

}  // namespace
}  // namespace tb
