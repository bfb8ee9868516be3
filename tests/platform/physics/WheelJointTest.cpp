// Wheel-mode hinges: a wheel sprung along a travel axis with a free axle, as one body per road
// wheel; the PhysicsWorld joint and the HingeJoint component.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestUtil.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/WorldFixture.h"

namespace tb {
namespace {

using test::At;

constexpr float kWheelMass = 100;
const Vector3 kRoadWheelTravel = glm::normalize(Vector3(0, 1, 1));  // up and forward

// A road wheel's joint to its hull as the medium tank springs it: axle x, travel up and forward,
// both turned by `tilt`.
HingeSettings RoadWheelJoint(BodyId hull, BodyId wheel, const Vector3& anchor, const Quaternion& tilt = kIdentity) {
  HingeSettings j;
  j.a = hull;
  j.b = wheel;
  j.anchor = anchor;
  j.axis = tilt * Vector3(1, 0, 0);
  j.suspension = true;
  j.travelAxis = tilt * kRoadWheelTravel;
  j.travelSpring = 61000;
  j.travelDamper = 2450;
  j.targetTravel = -0.05f;
  j.minTravel = -0.17f;
  j.maxTravel = 0.12f;
  return j;
}

// A 100 kg wheel at the origin hung from the world (or from `hull`) on a wheel-mode hinge:
// axle x, travel y.
struct Wheel {
  BodyId body;
  JointId joint;
};
Wheel MakeWheel(PhysicsWorld& w, HingeSettings h, BodyId hull = {}) {
  BodySettings s = At(BodyType::Dynamic, Vector3(0.0f), kWheelMass);
  s.angularDrag = 0;
  s.maxAngularVelocity = 100;
  const BodyId wheel = w.CreateBody(s);
  w.CreateCollider(wheel, test::Sphere(0.45f));
  h.suspension = true;
  if (hull) {
    h.a = hull;
    h.b = wheel;
  } else {
    h.a = wheel;
  }
  h.anchor = Vector3(0.0f);
  h.axis = Vector3(1, 0, 0);
  h.travelAxis = Vector3(0, 1, 0);
  return {wheel, w.CreateHinge(h)};
}

// Under gravity the wheel settles where the spring carries its weight, on its travel line, and
// its axle turns freely while the other two axes stay locked.
TEST(WheelJoint, SpringCarriesTheLoadAlongTheTravelAxisWithAFreeAxle) {
  PhysicsWorld w;
  HingeSettings h;
  h.travelSpring = 50000;
  h.travelDamper = 3000;
  h.minTravel = -0.3f;
  h.maxTravel = 0.3f;
  Wheel wheel = MakeWheel(w, h);
  ASSERT_TRUE(wheel.joint);
  w.SetAngularVelocity(wheel.body, Vector3(20, 5, 5));
  test::StepN(w, 200);
  const float sag = kWheelMass * 9.81f / 50000;  // 1.96 cm
  EXPECT_NEAR(w.position(wheel.body).y, -sag, 0.003f);
  EXPECT_NEAR(w.suspensionTravel(wheel.joint), -sag, 0.003f);
  EXPECT_NEAR(w.position(wheel.body).x, 0, 1e-3f);
  EXPECT_NEAR(w.position(wheel.body).z, 0, 1e-3f);
  const Vector3 spin = w.angularVelocity(wheel.body);
  EXPECT_GT(spin.x, 15);  // the axle keeps turning
  EXPECT_NEAR(spin.y, 0, 0.05f);
  EXPECT_NEAR(spin.z, 0, 0.05f);

  // A target lifts the rest point by the same amount; the spring changes in place.
  HingeSettings moved = h;
  moved.targetTravel = 0.1f;
  w.UpdateHinge(wheel.joint, moved);
  test::StepN(w, 200);
  EXPECT_NEAR(w.suspensionTravel(wheel.joint), 0.1f - sag, 0.003f);
}

// Travel stops at the limits: a spring too weak for the load rests on the lower one.
TEST(WheelJoint, TravelStopsAtItsLimits) {
  PhysicsWorld w;
  HingeSettings h;
  h.travelSpring = 500;
  h.travelDamper = 500;
  h.minTravel = -0.12f;
  h.maxTravel = 0.08f;
  Wheel wheel = MakeWheel(w, h);
  test::StepN(w, 200);
  EXPECT_NEAR(w.suspensionTravel(wheel.joint), -0.12f, 0.005f);
  // Pushed up hard, it stops at the upper one.
  for (int i = 0; i < 100; ++i) {
    w.AddForce(wheel.body, Vector3(0, 20 * kWheelMass * 9.81f, 0));
    w.Step();
  }
  EXPECT_NEAR(w.suspensionTravel(wheel.joint), 0.08f, 0.005f);
  // Thrown from there against the lower one, it stops at it: the limit comes into the solve in
  // time however fast the wheel closes on it.
  for (float speed : {3.0f, 8.0f, 20.0f}) {
    w.SetPose(wheel.body, Vector3(0, 0.08f, 0), Quaternion(1, 0, 0, 0));
    w.SetVelocity(wheel.body, Vector3(0, -speed, 0));
    float lowest = 1;
    for (int i = 0; i < 20; ++i) {
      w.Step();
      lowest = std::min(lowest, w.suspensionTravel(wheel.joint));
    }
    EXPECT_GT(lowest, -0.12f - 0.01f) << "at " << speed << " m/s";
  }
}

// On a moving hull the travel follows the hull's axis, not the spinning wheel's.
TEST(WheelJoint, TravelAxisTurnsWithTheHullNotTheWheel) {
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  const BodyId hull = w.CreateBody(At(BodyType::Kinematic, Vector3(0.0f)));
  w.CreateCollider(hull, test::Box(Vector3(0.2f)));
  HingeSettings h;
  h.travelSpring = 20000;
  h.travelDamper = 2000;
  h.targetTravel = 0.05f;
  h.minTravel = -0.2f;
  h.maxTravel = 0.2f;
  Wheel wheel = MakeWheel(w, h, hull);
  ASSERT_TRUE(wheel.joint);
  w.SetAngularVelocity(wheel.body, Vector3(30, 0, 0));
  test::StepN(w, 120);
  // Still 5 cm up the hull's y while the wheel has turned many times about x.
  EXPECT_NEAR(w.position(wheel.body).y, 0.05f, 0.003f);
  EXPECT_NEAR(w.position(wheel.body).z, 0, 0.003f);
  EXPECT_GT(w.angularVelocity(wheel.body).x, 20);
}

TEST(WheelJoint, BadSettingsAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    HingeSettings settings;
    const char* reason;
  };
  HingeSettings parallel;
  parallel.suspension = true;
  parallel.travelAxis = Vector3(2, 0, 0);
  HingeSettings limits;
  limits.suspension = true;
  limits.minTravel = 0.1f;
  limits.maxTravel = -0.1f;
  HingeSettings spring;
  spring.suspension = true;
  spring.travelSpring = -1;
  for (const Case& c : {Case{"travel along the axle", parallel, "parallel"}, Case{"limits crossed", limits, "minTravel"},
                        Case{"negative spring", spring, "travelSpring"}}) {
    SCOPED_TRACE(c.what);
    log::Capture capture;
    log::SetEchoToStderr(false);
    PhysicsWorld w;
    const BodyId wheel = w.CreateBody(At(BodyType::Dynamic, Vector3(0.0f), kWheelMass));
    HingeSettings h = c.settings;
    h.a = wheel;
    h.axis = Vector3(1, 0, 0);
    EXPECT_FALSE(w.CreateHinge(h));
    ASSERT_EQ(capture.Count(log::Level::Error), 1);
    EXPECT_TRUE(capture.Contains(c.reason)) << capture.Lines().front().text;
  }
}

// A 2,000 kg hull on ten 160 kg wheels, each on one wheel joint (trailing-arm travel at 45°),
// parked on a 3° slope as a tank's parking brake holds it (hull frozen in x, z and yaw, wheels
// held still): it settles and stays put, without creeping or turning.
TEST(WheelJoint, HullOnTenWheelJointsRestsOnASlope) {
  PhysicsWorld w;
  const Quaternion tilt = glm::angleAxis(glm::radians(3.0f), Vector3(1, 0, 0));
  BodySettings g = At(BodyType::Static, Vector3(0, -0.5f, 0));
  g.rotation = tilt;
  w.CreateCollider(w.CreateBody(g), test::Box(Vector3(50, 0.5f, 50)));
  BodySettings h = At(BodyType::Dynamic, tilt * Vector3(0, 1, 0), 2000);
  h.rotation = tilt;
  const BodyId hull = w.CreateBody(h);
  w.CreateCollider(hull, test::Box(Vector3(1.0f, 0.4f, 2.5f), 11));
  w.IgnoreLayerCollision(9, 11, true);
  w.IgnoreLayerCollision(9, 9, true);
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 5; ++i) {
      BodySettings s = At(BodyType::Dynamic, h.position + tilt * Vector3(side ? 1.25f : -1.25f, -0.48f, 2.0f - float(i)), 160);
      s.rotation = tilt;
      s.maxAngularVelocity = 0;
      const BodyId wheel = w.CreateBody(s);
      w.CreateCollider(wheel, test::Sphere(0.46f, 9));
      ASSERT_TRUE(w.CreateHinge(RoadWheelJoint(hull, wheel, s.position, tilt)));
    }
  test::StepN(w, 40);
  w.SetConstraints(hull, kFreezePositionX | kFreezePositionZ | kFreezeRotationY);
  test::StepN(w, 40);
  const Vector3 settled = w.position(hull);
  const Quaternion heading = w.rotation(hull);
  test::StepN(w, 400);  // 10 s
  EXPECT_LT(glm::length(w.position(hull) - settled), 0.005f);
  EXPECT_LT(glm::length(w.velocity(hull)), 0.01f);
  EXPECT_LT(test::AngleBetween(w.rotation(hull), heading), 0.1f);
}

using WheelJointComponent = test::WorldFixture;

// The component in wheel mode: the road wheel is one body hanging from its hull on the spring.
TEST_F(WheelJointComponent, RoadWheelHangsFromItsHullOnOneJoint) {
  PhysicsSystem& physics = PhysicsSystem::Install(world());
  GameObject* hull = Make("Hull");
  hull->transform().SetPosition(Vector3(0, 5, 0));
  auto* hullBody = hull->AddComponent<Rigidbody>();
  hullBody->SetIsKinematic(true);
  GameObject* wheel = Make("Wheel", hull);
  wheel->transform().SetLocalPosition(Vector3(1.2f, -0.5f, 0));
  auto* wheelBody = wheel->AddComponent<Rigidbody>();
  wheelBody->SetMass(kWheelMass);
  wheel->AddComponent<SphereCollider>()->SetRadius(0.45f);
  auto* joint = wheel->AddComponent<HingeJoint>();
  joint->SetConnectedBody(hullBody);
  joint->SetAxis(Vector3(1, 0, 0));
  joint->SetSuspension(true, Vector3(0, 1, 0), 40000, 2500, 0, -0.2f, 0.2f);
  StepSeconds(3);
  ASSERT_TRUE(physics.world().IsValid(joint->physicsId()));
  EXPECT_TRUE(joint->useSuspension());
  const float sag = kWheelMass * 9.81f / 40000;
  EXPECT_NEAR(joint->suspensionTravel(), -sag, 0.003f);
  EXPECT_NEAR(wheel->transform().position().y, 4.5f - sag, 0.003f);
  EXPECT_NEAR(wheel->transform().position().x, 1.2f, 0.003f);
  // Stiffer in place: the joint stays, the sag shrinks.
  const JointId made = joint->physicsId();
  joint->SetSuspension(true, Vector3(0, 1, 0), 80000, 4000, 0, -0.2f, 0.2f);
  StepSeconds(2);
  EXPECT_EQ(joint->physicsId(), made);
  EXPECT_NEAR(joint->suspensionTravel(), -sag / 2, 0.003f);
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

// The game's running gear driven hard over bumps and turned on the spot: each road wheel stays on
// its joint's travel line (hull frame) and the hull upright, with the world's own solver settings.
TEST(WheelJoint, TankDrivenOverBumpsKeepsEveryWheelOnItsTravelLine) {
  PhysicsWorld w;
  test::ApplyGameLayerMatrix(w);
  test::MakeBumpyGround(w);
  BodySettings h = At(BodyType::Dynamic, Vector3(0, 1.4f, 0), 2000);
  h.solverIterations = 7;  // what the game's hull asks
  const BodyId hull = w.CreateBody(h);
  w.CreateCollider(hull, test::Box(Vector3(1.0f, 0.4f, 2.5f), 11));
  struct Wheel {
    BodyId body;
    Vector3 anchor;  // hull frame
    bool left;
  };
  const Vector3 travel = kRoadWheelTravel;
  std::vector<Wheel> wheels;
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 5; ++i) {
      const Vector3 local(side ? 1.25f : -1.25f, -0.48f, 2.0f - float(i));
      BodySettings s = At(BodyType::Dynamic, h.position + local, 100);
      s.maxAngularVelocity = 25;
      const BodyId wheel = w.CreateBody(s);
      w.CreateCollider(wheel, test::Sphere(0.46f, 9));
      ASSERT_TRUE(w.CreateHinge(RoadWheelJoint(hull, wheel, s.position)));
      wheels.push_back({wheel, local, side == 0});
    }
  float worst = 0;
  for (int step = 0; step < 400; ++step) {
    const bool turning = step > 200 && step < 280;
    for (const Wheel& wh : wheels) w.AddRelativeTorque(wh.body, Vector3(turning && wh.left ? -3000.0f : 3000.0f, 0, 0));
    w.Step();
    const Quaternion inverse = glm::inverse(w.rotation(hull));
    for (const Wheel& wh : wheels) {
      const Vector3 off = inverse * (w.position(wh.body) - w.position(hull)) - wh.anchor;
      worst = std::max(worst, glm::length(off - travel * glm::dot(off, travel)));
    }
  }
  EXPECT_GT((w.rotation(hull) * Vector3(0, 1, 0)).y, 0.9f) << "upright";
  EXPECT_GT(glm::length(w.position(hull) - h.position), 5.0f) << "it went somewhere";
  EXPECT_LT(worst, 0.02f) << "a wheel of radius 0.46 m stays on its travel line";
}

}  // namespace
}  // namespace tb
