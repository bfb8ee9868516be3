/*
 * Ties a collider component's lifetime and field changes to the PhysicsSystem. Enabling registers
 * it and disabling unregisters it; system_ is set only while it is registered, so it doubles as
 * the test for that. The setters store a value and go through ShapeChanged, which has the system
 * drop the shape and make it again from the current fields.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

TB_DEFINE_COMPONENT(Collider)

Collider::~Collider() {
  if (system_) system_->Unregister(*this);
}

void Collider::VisitFields(FieldVisitor& v) {
  v.Field("isTrigger", isTrigger_);
  v.Field("friction", friction_);
  v.Field("bounciness", bounciness_);
}

void Collider::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Find()) system->Register(*this);
  else log::Warning("{} on {}: the World has no PhysicsSystem; the collider is left out", GetClass().name(),
                    gameObject().path());
}

void Collider::OnDisable() {
  if (!system_) return;
  // Being removed: the colliders it overlaps hear its exit while it still knows its body.
  if (isDestroyed()) system_->Leave(*this);
  system_->Unregister(*this);
}

void Collider::OnDestroy() {
  // Disabled before its removal, it may hold pairs that no step has ended yet.
  if (PhysicsSystem* system = PhysicsSystem::Find()) system->Leave(*this);
}

void Collider::ShapeChanged() {
  // Cleared even while unregistered, so a collider left out for bad fields gets another try at its
  // next enable.
  failed_ = false;
  if (system_) system_->Rebuild(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}
void Collider::SetFriction(float friction) {
  // The negated >= also turns away NaN, which compares false with everything; infinity needs the
  // second test. The old value stays in force.
  if (!(friction >= 0) || !std::isfinite(friction)) {
    log::Error("{} on {}: friction must be >= 0 (got {})", GetClass().name(), gameObject().path(), friction);
    return;
  }
  friction_ = friction;
  ShapeChanged();
}
void Collider::SetBounciness(float bounciness) {
  if (!(bounciness >= 0) || !std::isfinite(bounciness)) {
    log::Error("{} on {}: bounciness must be >= 0 (got {})", GetClass().name(), gameObject().path(), bounciness);
    return;
  }
  bounciness_ = bounciness;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const { return owner_.get(); }

void Collider::GetBounds(Vector3& outMin, Vector3& outMax) const {
  if (system_ && system_->world().IsValid(id_)) {
    system_->world().GetBounds(id_, outMin, outMax);
    return;
  }
  outMin = outMax = transform().position();
}

}  // namespace tb
