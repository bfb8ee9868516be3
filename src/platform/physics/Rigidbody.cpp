/*
 * Holds a body's settings in component fields and passes them on to the simulated body while there
 * is one. Enabling the component registers it with the PhysicsSystem; disabling or destroying it
 * unregisters it. In between, Live() decides the path of nearly every call: setters store the
 * value and then forward it, velocities go either to the body or to a pending field, and poses
 * fall back to the scene node. Forces and sleep requests have no such fallback and do nothing
 * without a body.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsSystem.h"

namespace tb {

TB_DEFINE_COMPONENT(Rigidbody)

Rigidbody::~Rigidbody() {
  if (system_) system_->Unregister(*this);
}

void Rigidbody::VisitFields(FieldVisitor& v) {
  v.Field("mass", mass_);
  v.Field("drag", drag_);
  v.Field("angularDrag", angularDrag_);
  v.Field("useGravity", useGravity_);
  v.Field("isKinematic", isKinematic_);
  // The bits pass through a local int and are stored back after the visit, so a visitor that loads
  // values takes effect. The mask drops bits that name no constraint.
  int constraints = static_cast<int>(constraints_);
  v.Field("constraints", constraints);
  constraints_ = static_cast<uint32_t>(constraints) & kFreezeAll;
}

void Rigidbody::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Find()) system->Register(*this);
  else log::Warning("Rigidbody on {}: the World has no PhysicsSystem; the body does not simulate", gameObject().path());
}

void Rigidbody::OnDisable() {
  if (system_) system_->Unregister(*this);
}

// Needs both the system and a valid id. Null tells the callers to work on the component's own
// fields or the node.
PhysicsWorld* Rigidbody::Live() const { return system_ && id_ ? &system_->world() : nullptr; }

void Rigidbody::SetMass(float kg) {
  // Written as !(kg > 0) because NaN fails every comparison: kg <= 0 would let it through. The
  // setters below use the same form.
  if (!(kg > 0) || !std::isfinite(kg)) {
    log::Error("Rigidbody on {}: mass must be > 0 (got {})", gameObject().path(), kg);
    return;
  }
  mass_ = kg;
  if (PhysicsWorld* w = Live()) w->SetMass(id_, kg);
}
void Rigidbody::SetDrag(float drag) {
  if (!(drag >= 0) || !std::isfinite(drag)) {
    log::Error("Rigidbody on {}: drag must be >= 0 (got {})", gameObject().path(), drag);
    return;
  }
  drag_ = drag;
  if (PhysicsWorld* w = Live()) w->SetDrag(id_, drag);
}
void Rigidbody::SetAngularDrag(float angularDrag) {
  // Unlike drag, infinity passes here, as it is the value that locks rotation; NaN is still
  // refused.
  if (!(angularDrag >= 0)) {
    log::Error("Rigidbody on {}: angular drag must be >= 0 (got {})", gameObject().path(), angularDrag);
    return;
  }
  angularDrag_ = angularDrag;
  if (PhysicsWorld* w = Live()) w->SetAngularDrag(id_, angularDrag);
}
void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (PhysicsWorld* w = Live()) w->SetUseGravity(id_, use);
}
void Rigidbody::SetIsKinematic(bool kinematic) {
  // Setting the same value again returns before the pending move is dropped, so a kinematic target
  // already given survives.
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  // A stored target belongs to the mode being left; kept, it would supply half of the pose for a
  // later kinematic move.
  movePending_ = false;
  if (PhysicsWorld* w = Live()) w->SetType(id_, kinematic ? BodyType::Kinematic : BodyType::Dynamic);
}
void Rigidbody::SetConstraints(uint32_t constraints) {
  constraints_ = constraints & kFreezeAll;
  if (PhysicsWorld* w = Live()) w->SetConstraints(id_, constraints_);
}
void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
  if (!(radiansPerSecond >= 0)) {
    log::Error("Rigidbody on {}: maxAngularVelocity must be >= 0 (got {})", gameObject().path(), radiansPerSecond);
    return;
  }
  maxAngularVelocity_ = radiansPerSecond;
  if (PhysicsWorld* w = Live()) w->SetMaxAngularVelocity(id_, radiansPerSecond);
}
void Rigidbody::SetSolverIterations(int iterations) {
  if (iterations < 1 || iterations > 255) {
    log::Error("Rigidbody on {}: solverIterations must lie in 1..255 (got {})", gameObject().path(), iterations);
    return;
  }
  solverIterations_ = iterations;
  if (PhysicsWorld* w = Live()) w->SetSolverIterations(id_, iterations);
}

Vector3 Rigidbody::velocity() const {
  const PhysicsWorld* w = Live();
  return w ? w->velocity(id_) : pendingVelocity_;
}
void Rigidbody::SetVelocity(const Vector3& v) {
  // Only one of the two places is written: while the body lives, pendingVelocity_ keeps its older
  // value.
  if (PhysicsWorld* w = Live()) w->SetVelocity(id_, v);
  else pendingVelocity_ = v;
}
Vector3 Rigidbody::angularVelocity() const {
  const PhysicsWorld* w = Live();
  return w ? w->angularVelocity(id_) : pendingAngularVelocity_;
}
void Rigidbody::SetAngularVelocity(const Vector3& av) {
  if (PhysicsWorld* w = Live()) w->SetAngularVelocity(id_, av);
  else pendingAngularVelocity_ = av;
}
Vector3 Rigidbody::position() const {
  const PhysicsWorld* w = Live();
  return w ? w->position(id_) : transform().position();
}
Quaternion Rigidbody::rotation() const {
  const PhysicsWorld* w = Live();
  return w ? w->rotation(id_) : transform().rotation();
}
Vector3 Rigidbody::worldCenterOfMass() const {
  const PhysicsWorld* w = Live();
  // Without a body no centre of mass is known, so the node's position takes its place.
  return w ? w->worldCenterOfMass(id_) : transform().position();
}
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  const PhysicsWorld* w = Live();
  // Zero without a body, even when a pending velocity has been set.
  return w ? w->pointVelocity(id_, worldPoint) : Vector3(0.0f);
}

// Takes one of three paths: without a body the node moves, a dynamic body is teleported with its
// rotation kept, and a kinematic body gets a target to glide to.
void Rigidbody::MovePosition(const Vector3& p) {
  PhysicsWorld* w = Live();
  if (!w) {
    transform().SetPosition(p);
    return;
  }
  if (!isKinematic_) {
    w->SetPose(id_, p, w->rotation(id_));
    return;
  }
  // MoveKinematic takes a whole pose, so the half not given here must come from somewhere. The
  // first move takes the current rotation; a later one keeps the stored target. MoveRotation(q)
  // followed by MovePosition(p) therefore sends p with q, not p with the old rotation.
  if (!movePending_) moveRotation_ = w->rotation(id_);
  movePosition_ = p;
  movePending_ = true;
  w->MoveKinematic(id_, movePosition_, moveRotation_);
}
void Rigidbody::MoveRotation(const Quaternion& q) {
  PhysicsWorld* w = Live();
  if (!w) {
    transform().SetRotation(q);
    return;
  }
  if (!isKinematic_) {
    w->SetPose(id_, w->position(id_), q);
    return;
  }
  // The mirror case: a position target set earlier must not be overwritten by the body's current
  // position.
  if (!movePending_) movePosition_ = w->position(id_);
  moveRotation_ = q;
  movePending_ = true;
  w->MoveKinematic(id_, movePosition_, moveRotation_);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddForce(id_, force, mode);
}
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddRelativeForce(id_, force, mode);
}
void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddTorque(id_, torque, mode);
}
void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddRelativeTorque(id_, torque, mode);
}
void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  if (PhysicsWorld* w = Live()) w->AddForceAtPosition(id_, force, worldPoint, mode);
}

bool Rigidbody::IsSleeping() const {
  const PhysicsWorld* w = Live();
  // A body that is not in the world counts as awake.
  return w && w->isSleeping(id_);
}
void Rigidbody::Sleep() {
  if (PhysicsWorld* w = Live()) w->Sleep(id_);
}
void Rigidbody::WakeUp() {
  if (PhysicsWorld* w = Live()) w->WakeUp(id_);
}

}  // namespace tb
