#include "platform/physics/WheelConstraint.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <initializer_list>

namespace tb::physics_detail {
namespace {

// An angle's error counts as a violation (for the rows' lever arms next to a static body) above
// this, as in Bullet's generic constraint.
constexpr btScalar kAngleViolation = 1.0e-3f;

// Element k of a matrix read column by column (Bullet's Euler extraction reads it that way).
btScalar Elem(const btMatrix3x3& m, int k) { return m[k % 3][k / 3]; }

struct Row {
  btTypedConstraint::btConstraintInfo2& info;
  int index;
  btScalar* J1lin() const { return info.m_J1linearAxis + index * info.rowskip; }
  btScalar* J1ang() const { return info.m_J1angularAxis + index * info.rowskip; }
  btScalar* J2lin() const { return info.m_J2linearAxis + index * info.rowskip; }
  btScalar* J2ang() const { return info.m_J2angularAxis + index * info.rowskip; }
  btScalar& error() const { return info.m_constraintError[index * info.rowskip]; }
  btScalar& lower() const { return info.m_lowerLimit[index * info.rowskip]; }
  btScalar& upper() const { return info.m_upperLimit[index * info.rowskip]; }
  btScalar& cfm() const { return info.cfm[index * info.rowskip]; }
};

void Set(btScalar* to, const btVector3& v) {
  to[0] = v[0];
  to[1] = v[1];
  to[2] = v[2];
}

}  // namespace

WheelConstraint::WheelConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), frameA_(frameA), frameB_(frameB) {
  Measure();
}

void WheelConstraint::setFrames(const btTransform& frameA, const btTransform& frameB) {
  frameA_ = frameA;
  frameB_ = frameB;
  Measure();
}

void WheelConstraint::setTravelLimits(btScalar lower, btScalar upper) {
  lower_ = lower;
  upper_ = upper;
}

void WheelConstraint::setSpring(btScalar stiffness, btScalar damping, btScalar rest) {
  stiffness_ = stiffness;
  damping_ = damping;
  rest_ = rest;
}

void WheelConstraint::Measure() {
  worldA_ = m_rbA.getCenterOfMassTransform() * frameA_;
  worldB_ = m_rbB.getCenterOfMassTransform() * frameB_;
  const btMatrix3x3& basisA = worldA_.getBasis();
  diff_ = basisA.inverse() * (worldB_.getOrigin() - worldA_.getOrigin());

  // Euler angles XYZ of b's frame in a's; only y and z are locked.
  const btMatrix3x3 relative = basisA.inverse() * worldB_.getBasis();
  const btScalar fi = Elem(relative, 2);
  if (fi < btScalar(1) && fi > btScalar(-1)) {
    angleY_ = btAsin(fi);
    angleZ_ = btAtan2(-Elem(relative, 1), Elem(relative, 0));
  } else {
    angleY_ = fi >= btScalar(1) ? SIMD_HALF_PI : -SIMD_HALF_PI;
    angleZ_ = 0;
  }
  const btVector3 axis0 = worldB_.getBasis().getColumn(0);
  const btVector3 axis2 = basisA.getColumn(2);
  angleAxis_[1] = axis2.cross(axis0);
  angleAxis_[0] = angleAxis_[1].cross(axis2);
  angleAxis_[2] = axis0.cross(angleAxis_[1]);
  for (btVector3& axis : angleAxis_) axis.normalize();

  // How fast the hull's point at the wheel closes on the wheel along the travel axis: the spring's
  // damping reads it, and the limits' rows come in when the wheel could reach them.
  relA_ = worldA_.getOrigin() - m_rbA.getCenterOfMassPosition();
  relB_ = worldB_.getOrigin() - m_rbB.getCenterOfMassPosition();
  const btVector3 travelAxis = basisA.getColumn(1);
  closingSpeed_ = (m_rbA.getLinearVelocity() + m_rbA.getAngularVelocity().cross(relA_)).dot(travelAxis) -
                  (m_rbB.getLinearVelocity() + m_rbB.getAngularVelocity().cross(relB_)).dot(travelAxis);
  const btScalar reach = kLimitReach + btFabs(closingSpeed_) * kLimitLookahead;
  lowerRow_ = diff_[1] - lower_ < reach;
  upperRow_ = upper_ - diff_[1] < reach;

  const btScalar miA = m_rbA.getInvMass(), miB = m_rbB.getInvMass();
  hasStaticBody_ = miA < SIMD_EPSILON || miB < SIMD_EPSILON;
  const btScalar miS = miA + miB;
  factA_ = miS > btScalar(0) ? miB / miS : btScalar(0.5);
  factB_ = btScalar(1) - factA_;
}

int WheelConstraint::TravelLimitRows() const {
  return lower_ < upper_ ? int(lowerRow_) + int(upperRow_) : lower_ == upper_ ? 1 : 0;
}

void WheelConstraint::getInfo1(btConstraintInfo1* info) {
  Measure();
  // Angular y and z, linear x and z, the travel limits and the spring.
  info->m_numConstraintRows = 4 + TravelLimitRows() + 1;
  info->nub = 0;
}

void WheelConstraint::getInfo2(btConstraintInfo2* info) {
  const btScalar erp = info->erp;
  const btScalar cfm = info->cfm[0];
  int next = 0;

  // Angular rows first (steadier), each a locked angle about its Euler axis.
  for (int i : {1, 2}) {
    const Row row{*info, next++};
    const btVector3& axis = angleAxis_[i];
    Set(row.J1ang(), axis);
    Set(row.J2ang(), -axis);
    row.error() = -info->fps * erp * (i == 1 ? angleY_ : angleZ_);
    row.lower() = -SIMD_INFINITY;
    row.upper() = SIMD_INFINITY;
    row.cfm() = cfm;
  }

  // Linear rows along a's axes, in their order: x, the travel (limits, then the spring), z. Next
  // to a static body a row's lever arms are shared out by the bodies' masses, unless it may turn
  // the wheel about the other two axes: the x row may not while both locked angles are off.
  const btMatrix3x3& basisA = worldA_.getBasis();
  const bool anglesOff = std::fabs(angleY_) > kAngleViolation && std::fabs(angleZ_) > kAngleViolation;
  const auto linear = [&](int axisIndex, bool rotAllowed) {
    const Row row{*info, next++};
    const btVector3 axis = basisA.getColumn(axisIndex);
    Set(row.J1lin(), axis);
    Set(row.J2lin(), -axis);
    btVector3 tmpA = relA_.cross(axis), tmpB = relB_.cross(axis);
    if (hasStaticBody_ && !rotAllowed) {
      tmpA *= factA_;
      tmpB *= factB_;
    }
    Set(row.J1ang(), tmpA);
    Set(row.J2ang(), -tmpB);
    return row;
  };
  const auto locked = [&](int axisIndex, bool rotAllowed, btScalar offset) {
    const Row row = linear(axisIndex, rotAllowed);
    row.error() = info->fps * erp * offset;
    row.lower() = -SIMD_INFINITY;
    row.upper() = SIMD_INFINITY;
    row.cfm() = cfm;
  };
  // A one-sided row at a limit, offset = travel - limit. Clear of it and not closing on it fast
  // enough to reach it in the step, its target is no push.
  const btScalar vel = m_rbA.getLinearVelocity().dot(basisA.getColumn(1)) - m_rbB.getLinearVelocity().dot(basisA.getColumn(1));
  const auto limit = [&](btScalar offset, bool lowerLimit) {
    const Row row = linear(1, true);
    btScalar error = info->fps * erp * offset;
    if (lowerLimit ? error - vel * erp < 0 && error > 0 : error - vel * erp > 0 && error < 0) error = 0;
    row.error() = error;
    row.lower() = lowerLimit ? -SIMD_INFINITY : 0;
    row.upper() = lowerLimit ? 0 : SIMD_INFINITY;
    row.cfm() = cfm;
  };

  locked(0, !anglesOff, diff_[0]);
  if (lower_ == upper_) {
    locked(1, true, diff_[1] - lower_);
  } else if (lower_ < upper_) {
    if (lowerRow_) limit(diff_[1] - lower_, true);
    if (upperRow_) limit(diff_[1] - upper_, false);
  }
  {
    // The spring: an impulse of (k x + c v) dt over the step, as a row bounded by it.
    const Row row = linear(1, true);
    const btScalar dt = btScalar(1) / info->fps;
    const btScalar fs = stiffness_ * (diff_[1] - rest_) * dt;
    const btScalar fd = -damping_ * closingSpeed_ * dt;
    const btScalar f = fs + fd;
    // The velocity the spring's impulse would give, on the mass it moves.
    const btScalar miA = m_rbA.getInvMass(), miB = m_rbB.getInvMass();
    btScalar mass;
    if (miA == 0) {
      mass = btScalar(1) / miB;
    } else if (miB == 0) {
      mass = btScalar(1) / miA;
    } else {
      const btScalar mA = btScalar(1) / miA, mB = btScalar(1) / miB;
      mass = mA * mB / (mA + mB);
    }
    row.error() = closingSpeed_ + f / mass;
    const btScalar minf = f < fd ? f : fd, maxf = f < fd ? fd : f;
    row.lower() = minf > 0 ? 0 : minf;
    row.upper() = maxf < 0 ? 0 : maxf;
    row.cfm() = 0;
  }
  locked(2, true, diff_[2]);
}

}  // namespace tb::physics_detail
