#pragma once
// Base of the collider components. A collider takes its object's layer, follows its node, and
// belongs to the nearest rigid body on its object or above it; without one it is static. A
// trigger takes part in no response and is hit by no query; it reports OnTriggerEnter/Stay/Exit.
// Contact hooks go to every component of the collider's object and, when it differs, of its
// rigid body's object (disabled components included), after the physics step.
#include <string>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace tb {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
  TB_COMPONENT(Collider, Component)
 public:
  Collider() = default;
  ~Collider() override;

  // Per-scene fields: isTrigger, friction (0.6), bounciness (0); both combine by averaging.
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  // The rigid body this collider is part of, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider (empty at its node while not in the physics world).
  void GetBounds(Vector3& outMin, Vector3& outMax) const;
  ColliderId physicsId() const { return id_; }

  // The shape in the collider's own frame, before its node's scale; false with a reason when
  // the fields do not make one.
  virtual bool Describe(ShapeDesc& outShape, std::string& outError) const = 0;
  // Offset of the shape within the node, before its scale.
  virtual Vector3 center() const { return Vector3(0.0f); }

 protected:
  // A shape field changed: the collider is rebuilt at once.
  void ShapeChanged();

 private:
  friend class PhysicsSystem;

  // Per-scene values.
  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0;
  // Run-time state (PhysicsSystem).
  PhysicsSystem* system_ = nullptr;
  ColliderId id_;
  BodyId staticBody_;     // a static collider's own body
  Ref<Rigidbody> owner_;  // the rigid body it belongs to
  BodyId ownerBody_;      // that body's handle when attached
  int appliedLayer_ = -1;
  Vector3 appliedPosition_{0.0f};
  Quaternion appliedRotation_ = kIdentity;
  Vector3 appliedScale_{1.0f};
  // Static colliders: the node's stamp when placed; body colliders: the stamps of the nodes up
  // to the body's and of the scales above it when the pose was last taken.
  unsigned nodeStamp_ = 0;
  bool failed_ = false;     // its fields make no shape (reported once)
};

}  // namespace tb
