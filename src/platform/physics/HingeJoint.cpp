#include "platform/physics/HingeJoint.h"

#include "platform/log/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

TB_DEFINE_COMPONENT(HingeJoint)

HingeJoint::~HingeJoint() {
  if (system_) system_->Unregister(*this);
}

void HingeJoint::VisitFields(FieldVisitor& v) {
  v.Field("connectedBody", connectedBody_);
  v.Field("anchor", anchor_);
  v.Field("axis", axis_);
  v.Field("useSpring", useSpring_);
  v.Field("spring", spring_);
  v.Field("damper", damper_);
  v.Field("targetPosition", targetPosition_);
  v.Field("useLimits", useLimits_);
  v.Field("minLimit", minLimit_);
  v.Field("maxLimit", maxLimit_);
  v.Field("enableCollision", enableCollision_);
}

void HingeJoint::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Find()) system->Register(*this);
  else log::Warning("HingeJoint on {}: the World has no PhysicsSystem; the hinge is left out", gameObject().path());
}

void HingeJoint::OnDisable() {
  if (system_) system_->Unregister(*this);
}

Rigidbody* HingeJoint::connectedBody() const { return connectedBody_.get(); }

void HingeJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  Remake();
}
void HingeJoint::SetAnchor(const Vector3& anchor) {
  anchor_ = anchor;
  Remake();
}
void HingeJoint::SetAxis(const Vector3& axis) {
  axis_ = axis;
  Remake();
}
void HingeJoint::SetEnableCollision(bool enable) {
  enableCollision_ = enable;
  Remake();
}

void HingeJoint::SetSpring(bool use, float spring, float damper, float targetPositionDegrees) {
  useSpring_ = use;
  spring_ = spring;
  damper_ = damper;
  targetPosition_ = targetPositionDegrees;
  if (!system_ || !system_->world().IsValid(id_)) return;
  HingeSettings h;
  h.useSpring = use;
  h.spring = spring;
  h.damper = damper;
  h.targetAngle = targetPositionDegrees;
  h.useLimits = useLimits_;
  h.minAngle = minLimit_;
  h.maxAngle = maxLimit_;
  h.enableCollision = enableCollision_;
  system_->world().UpdateHinge(id_, h);
}

void HingeJoint::SetLimits(bool use, float minDegrees, float maxDegrees) {
  useLimits_ = use;
  minLimit_ = minDegrees;
  maxLimit_ = maxDegrees;
  SetSpring(useSpring_, spring_, damper_, targetPosition_);
}

float HingeJoint::angle() const {
  return system_ && system_->world().IsValid(id_) ? system_->world().hingeAngle(id_) : 0.0f;
}

void HingeJoint::Remake() {
  failed_ = false;
  if (!system_) return;
  if (system_->world().IsValid(id_)) system_->world().DestroyJoint(id_);
  id_ = {};
  system_->MakeJoint(*this);
}

}  // namespace tb
