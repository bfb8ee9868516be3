/*
 * Keeps a hinge's settings and passes them to the physics world in one of two ways. A new
 * connected body, anchor, axis, collision flag or suspension mode goes through Remake, which drops
 * the joint and asks for another. Spring, limit and travel values are sent to the live joint by
 * SetSpring, which SetLimits and SetSuspension reuse. Without a system_ values are only stored.
 */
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
  v.Field("useSuspension", useSuspension_);
  v.Field("travelAxis", travelAxis_);
  v.Field("travelSpring", travelSpring_);
  v.Field("travelDamper", travelDamper_);
  v.Field("targetTravel", targetTravel_);
  v.Field("minTravel", minTravel_);
  v.Field("maxTravel", maxTravel_);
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
  // h starts from its defaults, so the limits and travel values are copied too; left out, they
  // would undo earlier calls.
  h.useLimits = useLimits_;
  h.minAngle = minLimit_;
  h.maxAngle = maxLimit_;
  h.enableCollision = enableCollision_;
  h.travelSpring = travelSpring_;
  h.travelDamper = travelDamper_;
  h.targetTravel = targetTravel_;
  h.minTravel = minTravel_;
  h.maxTravel = maxTravel_;
  system_->world().UpdateHinge(id_, h);
}

void HingeJoint::SetSuspension(bool use, const Vector3& travelAxis, float spring, float damper, float targetTravel,
                               float minTravel, float maxTravel) {
  // Must be compared before the fields below are overwritten, or no change would ever show.
  const bool remake = use != useSuspension_ || travelAxis != travelAxis_;
  useSuspension_ = use;
  travelAxis_ = travelAxis;
  travelSpring_ = spring;
  travelDamper_ = damper;
  targetTravel_ = targetTravel;
  minTravel_ = minTravel;
  maxTravel_ = maxTravel;
  // With the same mode and axis, say only the travel spring raised from 100 to 200, SetSpring gets
  // the stored angular values back and sends the new travel ones with them.
  if (remake) Remake();
  else SetSpring(useSpring_, spring_, damper_, targetPosition_);
}

float HingeJoint::suspensionTravel() const {
  return system_ && system_->world().IsValid(id_) ? system_->world().suspensionTravel(id_) : 0.0f;
}

void HingeJoint::SetLimits(bool use, float minDegrees, float maxDegrees) {
  useLimits_ = use;
  minLimit_ = minDegrees;
  maxLimit_ = maxDegrees;
  // Passing the stored spring values back leaves only the limits changed.
  SetSpring(useSpring_, spring_, damper_, targetPosition_);
}

float HingeJoint::angle() const {
  return system_ && system_->world().IsValid(id_) ? system_->world().hingeAngle(id_) : 0.0f;
}

// Angle and travel count from the pose the joint is made in, so a hinge at 30 degrees reads 0 once
// made again.
void HingeJoint::Remake() {
  failed_ = false;
  if (!system_) return;
  if (system_->world().IsValid(id_)) system_->world().DestroyJoint(id_);
  // Reset so that id_ does not keep naming the destroyed joint if MakeJoint makes none.
  id_ = {};
  system_->MakeJoint(*this);
}

}  // namespace tb
