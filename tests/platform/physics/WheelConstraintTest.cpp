// The road-wheel constraint hands the solver the rows Bullet's generic six-axis spring constraint
// makes when set up as a wheel (angular y and z locked, linear x and z locked, linear y limited
// with a spring, rotation order XYZ): the same Jacobians, targets, bounds and mixing, row by row,
// for wheels sunk and lifted, tilted, spinning and next to a static hull, except that a travel
// limit's row is left out while the wheel is far from that limit for its travel speed.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/physics/WheelConstraint.h"

namespace tb::physics_detail {
namespace {

constexpr int kRowSkip = 4;
constexpr int kMaxRows = 8;

struct Rows {
  int count = 0;
  std::array<btScalar, kMaxRows * kRowSkip> j1lin{}, j1ang{}, j2lin{}, j2ang{}, error{}, cfm{}, lower{}, upper{};
};

Rows RowsOf(btTypedConstraint& c, btScalar erp, btScalar cfm) {
  Rows r;
  btTypedConstraint::btConstraintInfo1 info1;
  c.getInfo1(&info1);
  r.count = info1.m_numConstraintRows;
  btTypedConstraint::btConstraintInfo2 info2;
  info2.fps = 160;
  info2.erp = erp;
  info2.rowskip = kRowSkip;
  info2.m_J1linearAxis = r.j1lin.data();
  info2.m_J1angularAxis = r.j1ang.data();
  info2.m_J2linearAxis = r.j2lin.data();
  info2.m_J2angularAxis = r.j2ang.data();
  info2.m_constraintError = r.error.data();
  info2.cfm = r.cfm.data();
  info2.m_lowerLimit = r.lower.data();
  info2.m_upperLimit = r.upper.data();
  info2.m_numIterations = 10;
  info2.m_damping = 1;
  r.cfm[0] = cfm;
  c.getInfo2(&info2);
  return r;
}

// Relative closeness, with infinities equal when their signs are.
bool Close(btScalar a, btScalar b) {
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= 1e-4f * std::max<btScalar>(1, std::max(std::fabs(a), std::fabs(b)));
}

struct Case {
  const char* what;
  btVector3 wheelOffset;  // from where the joint holds it, in the hull's frame
  btQuaternion wheelTurn;
  btVector3 hullVelocity, wheelVelocity, wheelSpin;  // velocities in the hull's frame
  btScalar minTravel, maxTravel;
  bool staticHull;
  bool lowerRow, upperRow;  // the travel limit rows expected
};

TEST(WheelConstraint, MakesTheRowsOfBulletsSixAxisSpringSetUpAsAWheelLessFarLimits) {
  const btQuaternion none = btQuaternion::getIdentity();
  const Case cases[] = {
      {"at rest on its spring, far from both limits", {0, -0.02f, 0}, none, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -0.3f, 0.3f, false, false, false},
      {"spinning, off its line and tilted, moving with the hull",
       {0.01f, 0.0f, -0.02f},
       btQuaternion(btVector3(1, 0.3f, 0.2f).normalized(), 0.8f),
       {1, -0.5f, 4},
       {1.2f, -0.5f, 3.5f},
       {18, 0.4f, -0.3f},
       -0.3f,
       0.3f,
       false,
       false,
       false},
      {"closing fast on its upper limit", {0, 0.02f, 0}, none, {0, 0, 0}, {0, 4, 0}, {5, 0, 0}, -0.15f, 0.1f, false, true, true},
      {"pressed past its upper limit", {0, 0.14f, 0}, btQuaternion(btVector3(0, 0, 1), 0.01f), {0, 0, 0}, {0, 0.5f, 0}, {5, 0, 0}, -0.15f, 0.1f, false, false, true},
      {"hanging under its lower limit", {0.002f, -0.2f, 0}, btQuaternion(btVector3(0, 1, 0), 0.02f), {0, 0, 0}, {0, -0.5f, 0}, {0, 0, 0}, -0.15f, 0.1f, false, true, false},
      {"locked travel", {0, 0.01f, 0}, none, {0, 0, 0}, {0, 0.3f, 0}, {2, 0, 0}, 0.0f, 0.0f, false, false, false},
      {"next to a static hull, twisted, near its lower limit",
       {0.03f, -0.13f, 0.02f},
       btQuaternion(btVector3(0.2f, 1, 0.7f).normalized(), 0.3f),
       {0, 0, 0},
       {0.5f, -0.1f, 0.2f},
       {12, 1, -2},
       -0.15f,
       0.1f,
       true,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    btBoxShape hullShape(btVector3(1.5f, 0.5f, 3));
    btSphereShape wheelShape(0.46f);
    btVector3 hullInertia, wheelInertia;
    hullShape.calculateLocalInertia(2000, hullInertia);
    wheelShape.calculateLocalInertia(100, wheelInertia);
    const btScalar hullMass = c.staticHull ? 0 : 2000;
    btRigidBody hull(hullMass, nullptr, &hullShape, c.staticHull ? btVector3(0, 0, 0) : hullInertia);
    btRigidBody wheel(100, nullptr, &wheelShape, wheelInertia);
    const btTransform hullPose(btQuaternion(btVector3(0.1f, 1, 0.2f).normalized(), 0.6f), btVector3(3, 2, -1));
    hull.setCenterOfMassTransform(hullPose);
    // The joint frame on the hull: axle across (x), travel up (y), at a wheel station.
    const btTransform frameA(btQuaternion::getIdentity(), btVector3(-1.25f, -0.48f, 1.0f));
    const btTransform frameB = btTransform::getIdentity();
    const btTransform held = hullPose * frameA;
    wheel.setCenterOfMassTransform(
        btTransform(held.getRotation() * c.wheelTurn, held.getOrigin() + held.getBasis() * c.wheelOffset));
    hull.setLinearVelocity(hullPose.getBasis() * c.hullVelocity);
    wheel.setLinearVelocity(hullPose.getBasis() * c.wheelVelocity);
    wheel.setAngularVelocity(held.getBasis() * c.wheelSpin);
    hull.updateInertiaTensor();
    wheel.updateInertiaTensor();

    btGeneric6DofSpring2Constraint generic(hull, wheel, frameA, frameB, RO_XYZ);
    generic.setLinearLowerLimit(btVector3(0, c.minTravel, 0));
    generic.setLinearUpperLimit(btVector3(0, c.maxTravel, 0));
    generic.setAngularLowerLimit(btVector3(1, 0, 0));
    generic.setAngularUpperLimit(btVector3(-1, 0, 0));
    generic.enableSpring(1, true);
    generic.setStiffness(1, 50000, false);
    generic.setDamping(1, 3000, false);
    generic.setEquilibriumPoint(1, 0.02f);
    WheelConstraint ours(hull, wheel, frameA, frameB);
    ours.setTravelLimits(c.minTravel, c.maxTravel);
    ours.setSpring(50000, 3000, 0.02f);

    const Rows all = RowsOf(generic, 0.2f, 0.001f);
    const Rows got = RowsOf(ours, 0.2f, 0.001f);
    // Bullet's rows: angular y and z, linear x, the lower and upper travel limits (one row when
    // the travel is locked), the spring, linear z.
    std::vector<int> kept;
    for (int r = 0; r < all.count; ++r) {
      const bool limited = c.minTravel < c.maxTravel;
      if (limited && ((r == 3 && !c.lowerRow) || (r == 4 && !c.upperRow))) continue;
      kept.push_back(r);
    }
    ASSERT_EQ(got.count, int(kept.size()));
    for (int r = 0; r < got.count; ++r)
      for (int k = 0; k < 3; ++k) {
        const int i = r * kRowSkip + k, e = kept[r] * kRowSkip + k;
        SCOPED_TRACE(testing::Message() << "row " << r << " (Bullet's " << kept[r] << ") entry " << k);
        EXPECT_PRED2(Close, got.j1lin[i], all.j1lin[e]);
        EXPECT_PRED2(Close, got.j1ang[i], all.j1ang[e]);
        EXPECT_PRED2(Close, got.j2lin[i], all.j2lin[e]);
        EXPECT_PRED2(Close, got.j2ang[i], all.j2ang[e]);
        if (k != 0) continue;
        EXPECT_PRED2(Close, got.error[i], all.error[e]);
        EXPECT_PRED2(Close, got.lower[i], all.lower[e]);
        EXPECT_PRED2(Close, got.upper[i], all.upper[e]);
        EXPECT_PRED2(Close, got.cfm[i], all.cfm[e]);
      }
  }
}

}  // namespace
}  // namespace tb::physics_detail
