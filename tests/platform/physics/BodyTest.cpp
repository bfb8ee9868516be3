// Rigid bodies: gravity, force modes, drag, frozen axes, the angular speed cap, kinematic moves,
// mass from colliders, sleeping, determinism and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestUtil.h"

namespace tb {
namespace {

using test::At;
using test::StepN;

// The expected values below are worked out with this step length, so it must equal the world's own
// fixed step; 40 steps make one second.
constexpr float kStep = 0.025f;

TEST(Body, FallsUnderGravityAndNotWithoutIt) {
  PhysicsWorld w;
  const BodyId falling = w.CreateBody(At(BodyType::Dynamic, Vector3(0, 100, 0)));
  w.CreateCollider(falling, test::Sphere(0.5f));
  BodySettings floatingSettings = At(BodyType::Dynamic, Vector3(5, 100, 0));
  floatingSettings.useGravity = false;
  const BodyId floating = w.CreateBody(floatingSettings);
  w.CreateCollider(floating, test::Sphere(0.5f));
  StepN(w, 40);  // one second
  EXPECT_NEAR(w.velocity(falling).y, -9.81f, 1e-3f);
  // Stepwise integration lands a little off the exact fall of 4.905 m, by an amount that depends
  // on the internal step, so height gets a 0.1 m tolerance. Velocity is just the sum of g·dt and
  // is held to 1e-3.
  EXPECT_NEAR(w.position(falling).y, 100 - 0.5f * 9.81f, 0.1f);
  // Nothing acts on this body, so the comparison is exact: any drift at all is an error.
  EXPECT_EQ(w.position(floating), Vector3(5, 100, 0));
  EXPECT_EQ(w.stepCount(), 40u);
}

struct ForceCase {
  ForceMode mode;
  float expectedSpeed;  // after one step, for 10 units on a 2 kg body
};
// Empty on purpose: it only carries the parameter, and each case builds its own world.
class ForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityAsTheModeSays) {
  PhysicsWorld w;
  BodySettings s = At(BodyType::Dynamic, Vector3(0.0f), 2);
  // Gravity is off so that x velocity comes from the one AddForce call alone.
  s.useGravity = false;
  const BodyId b = w.CreateBody(s);
  w.CreateCollider(b, test::Sphere(0.5f));
  w.AddForce(b, Vector3(10, 0, 0), GetParam().mode);
  w.Step();
  EXPECT_NEAR(w.velocity(b).x, GetParam().expectedSpeed, 1e-4f);
  // Continuous forces are cleared after their step; impulses were one-off.
  const float after = w.velocity(b).x;
  // A second step with no new AddForce: a force that was not cleared would double the speed, for
  // example from 0.125 to 0.25 m/s in Force mode.
  w.Step();
  EXPECT_NEAR(w.velocity(b).x, after, 1e-5f);
}

// For 10 units on 2 kg: Force gives 10 / 2 * 0.025 = 0.125 m/s, Acceleration ignores mass and
// gives 0.25, Impulse gives 5 without the time step, and VelocityChange gives 10 with neither.
INSTANTIATE_TEST_SUITE_P(AllModes, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, 10.0f / 2 * kStep},
                                           ForceCase{ForceMode::Acceleration, 10.0f * kStep},
                                           ForceCase{ForceMode::Impulse, 10.0f / 2},
                                           ForceCase{ForceMode::VelocityChange, 10.0f}));

TEST(Body, TorqueModesUseTheInertiaOfTheColliders) {
  // A solid ball of 2 kg and radius 0.5 m: I = 0.4 * 2 * 0.25 = 0.2 kg·m².
  const struct {
    ForceMode mode;
    // Angular speed in rad/s after one step under 1 unit of torque: 0.125, 0.025, 5 and 1 in the
    // order of the cases.
    float expected;
  } cases[] = {{ForceMode::Force, 1.0f / 0.2f * kStep},
               {ForceMode::Acceleration, kStep},
               {ForceMode::Impulse, 1.0f / 0.2f},
               {ForceMode::VelocityChange, 1.0f}};
  for (const auto& c : cases) {
    PhysicsWorld w;
    BodySettings s = At(BodyType::Dynamic, Vector3(0.0f), 2);
    s.useGravity = false;
    s.angularDrag = 0;
    // Well above the largest expected rate of 5 rad/s, so the cap cannot clip a result; zero
    // angular drag likewise keeps the rates exact.
    s.maxAngularVelocity = 100;
    const BodyId b = w.CreateBody(s);
    w.CreateCollider(b, test::Sphere(0.5f));
    w.AddTorque(b, Vector3(0, 1, 0), c.mode);
    w.Step();
    EXPECT_NEAR(w.angularVelocity(b).y, c.expected, 1e-3f) << static_cast<int>(c.mode);
  }
}

TEST(Body, RelativeForcesFollowTheNode) {
  PhysicsWorld w;
  BodySettings s = At(BodyType::Dynamic, Vector3(0.0f), 1);
  s.useGravity = false;
  s.rotation = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));  // +z turned to +x
  const BodyId b = w.CreateBody(s);
  w.CreateCollider(b, test::Box(Vector3(0.5f)));
  w.AddRelativeForce(b, Vector3(0, 0, 1), ForceMode::VelocityChange);
  w.AddRelativeTorque(b, Vector3(1, 0, 0), ForceMode::VelocityChange);
  // Read without a Step: a VelocityChange has to show in the velocity at once. Local +z has become
  // world +x, so the push appears in x and leaves z at 0.
  EXPECT_NEAR(w.velocity(b).x, 1, 1e-5f);
  EXPECT_NEAR(w.velocity(b).z, 0, 1e-5f);
  EXPECT_NEAR(w.angularVelocity(b).z, -1, 1e-4f);  // the node's x axis is world -z
}

TEST(Body, ForceAtAPointOffTheCentreTurnsTheBody) {
  PhysicsWorld w;
  BodySettings s = At(BodyType::Dynamic, Vector3(0.0f), 1);
  s.useGravity = false;
  const BodyId b = w.CreateBody(s);
  w.CreateCollider(b, test::Box(Vector3(0.5f)));
  // The force comes first, then the world point it acts on. The body sits at the origin, so the
  // point is also the lever arm. The linear speed is still 1 N·s / 1 kg = 1 m/s, the same as for a
  // push through the centre.
  w.AddForceAtPosition(b, Vector3(0, 0, 1), Vector3(1, 0, 0), ForceMode::Impulse);
  EXPECT_NEAR(w.velocity(b).z, 1, 1e-5f);
  // r × F = (1,0,0) × (0,0,1) = (0,-1,0); box inertia 1/6 kg·m² per axis.
  EXPECT_NEAR(w.angularVelocity(b).y, -6, 1e-3f);
}

TEST(Body, DragShrinksVelocityEveryInternalStep) {
  PhysicsWorld w;
  BodySettings s = At(BodyType::Dynamic, Vector3(0.0f));
  s.useGravity = false;
  s.drag = 2;
  s.velocity = Vector3(10, 0, 0);
  const BodyId b = w.CreateBody(s);
  w.CreateCollider(b, test::Sphere(0.5f));
  StepN(w, 40);
  // Drag is applied once per internal step, so the result depends on the sub-step count. With one
  // sub-step the factor is 1 / 1.05, and 40 of them leave about 1.42 m/s; the smooth decay 10·e^-2
  // would give 1.35, far outside the tolerance.
  const float h = kStep / static_cast<float>(w.subSteps());
  EXPECT_NEAR(w.velocity(b).x, 10 * std::pow(1 / (1 + h * 2), 40.0f * static_cast<float>(w.subSteps())), 1e-3f);
}

TEST(Body, InfiniteAngularDragLocksRotation) {
  PhysicsWorld w;
  BodySettings s = At(BodyType::Dynamic, Vector3(0.0f));
  s.useGravity = false;
  // Infinity is a legal setting that means no rotation at all. It must yield an exact zero rate,
  // not a NaN from arithmetic with infinity.
  s.angularDrag = std::numeric_limits<float>::infinity();
  const BodyId b = w.CreateBody(s);
  w.CreateCollider(b, test::Box(Vector3(0.5f)));
  for (int i = 0; i < 20; ++i) {
    w.AddTorque(b, Vector3(100, 50, 10));
    // Off-centre on purpose: r × F = (1,1,0) × (0,0,10) = (10,-10,0), so this force tries to turn
    // the body as well as move it.
    w.AddForceAtPosition(b, Vector3(0, 0, 10), Vector3(1, 1, 0));
    w.Step();
  }
  EXPECT_EQ(w.angularVelocity(b), Vector3(0.0f));
  EXPECT_LT(test::AngleBetween(w.rotation(b), kIdentity), 1e-3f);
  // 10 N over 20 steps is 5 N·s, enough to pass 1 m/s for a body lighter than 5 kg.
  EXPECT_GT(w.velocity(b).z, 1);  // it still moves
}

// The wheel case: a rate of 0 holds the wheel still whatever the torque; a cap of c lets it turn
// at most c·dt per step, so the cap holds inside the step too, not only at its end.
struct CapCase {
  // In rad/s; 0 means the wheel may not turn.
  float cap;
  float torque;
};
class AngularSpeedCap : public ::testing::TestWithParam<CapCase> {};

TEST_P(AngularSpeedCap, HoldsOnEveryInternalStep) {
  const CapCase c = GetParam();
  PhysicsWorld w;
  test::Ground(w, 0);
  // The ball starts touching the ground, so contact friction acts along with the torque. Its
  // inertia is 0.4 * 100 * 0.25 = 10 kg·m², so 5000 N·m alone would add 12.5 rad/s in one step,
  // far over a cap of 2.
  BodySettings s = At(BodyType::Dynamic, Vector3(0, 0.5f, 0), 100);
  s.maxAngularVelocity = c.cap;
  const BodyId wheel = w.CreateBody(s);
  w.CreateCollider(wheel, test::Sphere(0.5f, 9));
  Quaternion before = w.rotation(wheel);
  for (int i = 0; i < 80; ++i) {
    w.AddRelativeTorque(wheel, Vector3(c.torque, 0, 0));
    w.Step();
    const Quaternion now = w.rotation(wheel);
    ASSERT_LE(glm::length(w.angularVelocity(wheel)), c.cap + 1e-4f) << "step " << i;
    // Checks the turn really made, since a rate clipped only after the pose update would pass the
    // check above. 57.29578 converts radians to degrees: a cap of 2 allows 2 * 0.025 = 0.05 rad,
    // about 2.86° per step, plus 0.01° for rounding.
    ASSERT_LE(test::AngleBetween(before, now), c.cap * kStep * 57.29578f + 0.01f) << "step " << i;
    before = now;
  }
  if (c.cap == 0) {
    // The per-step allowance of 0.01° could add up to 0.8° over 80 steps, so a locked wheel is
    // also compared with its starting pose.
    EXPECT_LT(test::AngleBetween(w.rotation(wheel), kIdentity), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Caps, AngularSpeedCap,
                         ::testing::Values(CapCase{0, 5000}, CapCase{0, 1e7f}, CapCase{2, 5000}, CapCase{2, 1e7f},
                                           CapCase{20, 1e6f}));

// Each frozen axis keeps its coordinate while forces and torques push along all axes.
class FrozenAxis : public ::testing::TestWithParam<int> {};

TEST_P(FrozenAxis, DoesNotMoveOrTurn) {
  const int axis = GetParam();  // 0..2 position x,y,z; 3..5 rotation x,y,z
  PhysicsWorld w;
  BodySettings s = At(BodyType::Dynamic, Vector3(1, 2, 3));
  // Relies on the constraint bits lying in the order position x, y, z, then rotation x, y, z: axis
  // 4 gives 1 << 4, rotation about y.
  s.constraints = 1u << axis;
  s.maxAngularVelocity = 50;
  const BodyId b = w.CreateBody(s);
  // Three different side lengths give three different inertias, so rotation about the free axes
  // can couple into the frozen one unless the freeze holds.
  w.CreateCollider(b, test::Box(Vector3(0.5f, 0.3f, 0.2f)));
  for (int i = 0; i < 40; ++i) {
    w.AddForce(b, Vector3(3, 5, 7));
    w.AddTorque(b, Vector3(0.5f, 0.7f, 0.3f));
    w.Step();
  }
  const Vector3 p = w.position(b), v = w.velocity(b), av = w.angularVelocity(b);
  if (axis < 3) {
    EXPECT_FLOAT_EQ(p[axis], Vector3(1, 2, 3)[axis]);
    EXPECT_EQ(v[axis], 0);
    EXPECT_GT(glm::length(p - Vector3(1, 2, 3)), 0.5f);  // the other axes moved
  } else {
    EXPECT_EQ(av[axis - 3], 0);
    EXPECT_GT(glm::length(av), 0.1f);
  }
}

// The upper end of Range is excluded, so this runs axes 0 to 5.
INSTANTIATE_TEST_SUITE_P(EachAxis, FrozenAxis, ::testing::Range(0, 6));

TEST(Body, KinematicMoveReachesItsPoseAndPushesDynamicBodies) {
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  const BodyId pusher = w.CreateBody(At(BodyType::Kinematic, Vector3(0.0f)));
  w.CreateCollider(pusher, test::Box(Vector3(0.5f)));
  const BodyId ball = w.CreateBody(At(BodyType::Dynamic, Vector3(1.6f, 0, 0)));
  w.CreateCollider(ball, test::Sphere(0.5f));
  for (int i = 1; i <= 20; ++i) {
    // The target must be set again before every step: 0.1 m in 0.025 s is a push at 4 m/s. The gap
    // to the ball is 1.6 - 0.5 - 0.5 = 0.6 m, so they meet after about six steps.
    w.MoveKinematic(pusher, Vector3(0.1f * static_cast<float>(i), 0, 0), kIdentity);
    w.Step();
    EXPECT_NEAR(w.position(pusher).x, 0.1f * static_cast<float>(i), 1e-5f);
  }
  // The pusher ends at x = 2 with its face at 2.5, so a ball centre beyond 2.5 shows it was pushed
  // ahead and not passed through.
  EXPECT_GT(w.position(ball).x, 2.5f);
  EXPECT_GT(w.velocity(ball).x, 1);
  // Not moved again: the kinematic body stands still.
  w.Step();
  EXPECT_EQ(w.velocity(pusher), Vector3(0.0f));
}

TEST(Body, SwitchingTypesAtRunTime) {
  PhysicsWorld w;
  const BodyId b = w.CreateBody(At(BodyType::Kinematic, Vector3(0, 10, 0)));
  w.CreateCollider(b, test::Sphere(0.5f));
  StepN(w, 10);
  EXPECT_EQ(w.position(b).y, 10);
  w.SetType(b, BodyType::Dynamic);
  StepN(w, 10);
  // A quarter of a second of free fall is about 0.3 m, so a body that really became dynamic is
  // near 9.7.
  EXPECT_LT(w.position(b).y, 9.9f);
  // The body is still falling at about 2.5 m/s here; becoming static must drop that motion, hence
  // the exact comparison below.
  w.SetType(b, BodyType::Static);
  const float y = w.position(b).y;
  StepN(w, 10);
  EXPECT_EQ(w.position(b).y, y);
  EXPECT_EQ(w.type(b), BodyType::Static);
}

TEST(Body, CentreOfMassFollowsColliderVolumesAndTheNodeStaysPut) {
  PhysicsWorld w;
  BodySettings s = At(BodyType::Dynamic, Vector3(10, 0, 0), 3);
  s.useGravity = false;
  const BodyId b = w.CreateBody(s);
  w.CreateCollider(b, test::Box(Vector3(0.5f), 0, Vector3(-1, 0, 0)));  // 1 m³
  w.CreateCollider(b, test::Box(Vector3(0.5f, 0.5f, 1.0f), 0, Vector3(2, 0, 0)));  // 2 m³
  // Each box weighs in by its volume: (-1 * 1 + 2 * 2) / 3 = 1, so the centre of mass lies 1 m
  // from the node, at x = 11.
  EXPECT_NEAR(w.worldCenterOfMass(b).x, 10 + (-1 * 1 + 2 * 2) / 3.0f, 1e-4f);
  // position() reports the node, not the centre of mass, so adding colliders must not shift it.
  EXPECT_NEAR(w.position(b).x, 10, 1e-5f);
  EXPECT_LT(test::AngleBetween(w.rotation(b), kIdentity), 1e-3f);
  // Spinning about the centre of mass moves the node on a circle around it.
  w.SetAngularVelocity(b, Vector3(0, 1, 0));
  StepN(w, 20);
  EXPECT_NEAR(glm::length(w.position(b) - w.worldCenterOfMass(b)), 1.0f, 1e-3f);
}

TEST(Body, RestingBodySleepsAndForcesWakeIt) {
  PhysicsWorld w;
  test::Ground(w, 0);
  const BodyId b = w.CreateBody(At(BodyType::Dynamic, Vector3(0, 0.5f, 0)));
  w.CreateCollider(b, test::Box(Vector3(0.5f)));
  StepN(w, 200);
  EXPECT_TRUE(w.isSleeping(b));
  w.AddForce(b, Vector3(0, 0, 50), ForceMode::Impulse);
  // Checked before the next step: AddForce itself has to wake the body, or the impulse would be
  // lost on a sleeper.
  EXPECT_FALSE(w.isSleeping(b));
  StepN(w, 5);
  EXPECT_GT(w.position(b).z, 0.1f);

  // Placed 5 m to the side so the first box cannot touch it and keep it awake.
  BodySettings awake = At(BodyType::Dynamic, Vector3(5, 0.5f, 0));
  awake.canSleep = false;
  const BodyId insomniac = w.CreateBody(awake);
  w.CreateCollider(insomniac, test::Box(Vector3(0.5f)));
  StepN(w, 200);
  EXPECT_FALSE(w.isSleeping(insomniac));
}

// Two worlds fed the same inputs end bit for bit in the same state.
TEST(Body, SteppingIsDeterministic) {
  auto run = [](std::vector<Vector3>& out) {
    PhysicsWorld w;
    test::Ground(w, 0);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 12; ++i) {
      // The small x and z offsets make the bodies land off-centre and topple, which gives many
      // contacts whose solving order could differ between runs.
      BodySettings s = At(BodyType::Dynamic, Vector3(0.3f * static_cast<float>(i % 3), 1 + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)));
      const BodyId b = w.CreateBody(s);
      if (i % 2) w.CreateCollider(b, test::Sphere(0.4f));
      else w.CreateCollider(b, test::Box(Vector3(0.4f, 0.3f, 0.5f)));
      bodies.push_back(b);
    }
    for (int step = 0; step < 200; ++step) {
      w.AddTorque(bodies[3], Vector3(0, 3, 0));
      w.Step();
    }
    for (BodyId b : bodies) {
      out.push_back(w.position(b));
      const Quaternion q = w.rotation(b);
      // The three vector parts are enough: for a unit quaternion they fix w up to its sign.
      out.push_back(Vector3(q.x, q.y, q.z));
    }
  };
  std::vector<Vector3> first, second;
  run(first);
  run(second);
  // ASSERT, because the loop below indexes both lists by the size of the first.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

TEST(Body, BadSettingsAndStaleHandlesAreClearErrors) {
  PhysicsWorld w;
  log::Capture capture;
  // Silences the errors this test provokes. It is switched back on in the last line, so use EXPECT
  // and not ASSERT in between: an early return would leave the echo off.
  log::SetEchoToStderr(false);
  const struct {
    BodySettings settings;
    // A piece of the expected log message, which also labels the case when it fails.
    const char* field;
  } bad[] = {
      {[] { auto s = At(BodyType::Dynamic, Vector3(0.0f)); s.mass = 0; return s; }(), "mass must be"},
      {[] { auto s = At(BodyType::Dynamic, Vector3(0.0f)); s.drag = -1; return s; }(), "drag must be"},
      {[] { auto s = At(BodyType::Dynamic, Vector3(0.0f)); s.maxAngularVelocity = -1; return s; }(), "maxAngularVelocity must be"},
      {[] { auto s = At(BodyType::Dynamic, Vector3(NAN, 0, 0)); return s; }(), "position is not finite"},
      {[] { auto s = At(BodyType::Dynamic, Vector3(0.0f)); s.rotation = Quaternion(0, 0, 0, 0); return s; }(), "rotation is not"},
      {[] { auto s = At(BodyType::Dynamic, Vector3(0.0f)); s.solverIterations = 0; return s; }(), "solverIterations must"},
  };
  for (const auto& c : bad) {
    // Without this, a message left from an earlier case could satisfy the check.
    capture.Clear();
    EXPECT_FALSE(w.CreateBody(c.settings)) << c.field;
    EXPECT_TRUE(capture.Contains(c.field)) << c.field;
  }
  // A refused body must not leave a half-made entry behind.
  EXPECT_EQ(w.bodyCount(), 0u);

  const BodyId b = w.CreateBody(At(BodyType::Dynamic, Vector3(0.0f)));
  const ColliderId c = w.CreateCollider(b, test::Sphere(0.5f));
  w.DestroyBody(b);
  EXPECT_FALSE(w.IsValid(b));
  // Destroying a body takes its colliders with it, so their handles go stale too.
  EXPECT_FALSE(w.IsValid(c));
  capture.Clear();
  w.SetVelocity(b, Vector3(1, 0, 0));
  EXPECT_TRUE(capture.Contains("SetVelocity: stale body handle"));
  // The slot is reused under a new generation; the old handle stays dead.
  const BodyId again = w.CreateBody(At(BodyType::Dynamic, Vector3(0.0f)));
  EXPECT_EQ(again.index, b.index);
  // The index alone matches, so handle comparison has to include the generation.
  EXPECT_NE(again, b);
  EXPECT_FALSE(w.IsValid(b));
  log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace tb
