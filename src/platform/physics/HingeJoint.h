#pragma once
// A hinge between this object's rigid body and connectedBody (none: the world). Anchor and axis
// are in this node's frame; the hinge angle is 0 in the pose the joint was made in and grows as
// this body turns about the axis relative to the connected one (engine rotation sense). The
// joint is made during the physics step after both bodies exist, and made again when either
// body is made again.
#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace tb {

class PhysicsSystem;
class Rigidbody;

class HingeJoint : public Component {
  TB_COMPONENT(HingeJoint, Component)
 public:
  HingeJoint() = default;
  ~HingeJoint() override;

  // Per-scene fields: connectedBody, anchor (0, 0, 0), axis (1, 0, 0), useSpring, spring (N·m
  // per radian), damper (N·m·s per radian), targetPosition (degrees), useLimits, minLimit,
  // maxLimit (degrees), enableCollision.
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  Rigidbody* connectedBody() const;
  void SetConnectedBody(Rigidbody* body);
  const Vector3& anchor() const { return anchor_; }
  void SetAnchor(const Vector3& anchor);
  const Vector3& axis() const { return axis_; }
  void SetAxis(const Vector3& axis);
  bool useSpring() const { return useSpring_; }
  float spring() const { return spring_; }
  float damper() const { return damper_; }
  float targetPosition() const { return targetPosition_; }
  void SetSpring(bool use, float spring, float damper, float targetPositionDegrees);
  bool useLimits() const { return useLimits_; }
  float minLimit() const { return minLimit_; }
  float maxLimit() const { return maxLimit_; }
  void SetLimits(bool use, float minDegrees, float maxDegrees);
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool enable);

  // Wheel mode (a road wheel on its suspension): this body turns freely about axis and slides
  // along travelAxis (this node's frame, made square to axis) through the anchor, sprung
  // towards targetTravel (N/m, N·s/m, metres) within minTravel..maxTravel; the angular spring
  // and limits are then not used. Per-scene fields: useSuspension, travelAxis, travelSpring,
  // travelDamper, targetTravel, minTravel, maxTravel.
  bool useSuspension() const { return useSuspension_; }
  const Vector3& travelAxis() const { return travelAxis_; }
  float travelSpring() const { return travelSpring_; }
  float travelDamper() const { return travelDamper_; }
  float targetTravel() const { return targetTravel_; }
  float minTravel() const { return minTravel_; }
  float maxTravel() const { return maxTravel_; }
  // Changing use or travelAxis makes the joint again; the rest updates it in place.
  void SetSuspension(bool use, const Vector3& travelAxis, float spring, float damper, float targetTravel,
                     float minTravel, float maxTravel);
  // Metres moved along the travel axis since the joint was made; 0 outside wheel mode or while
  // the joint is not made.
  float suspensionTravel() const;

  // Current angle in degrees, (-180, 180]; 0 while the joint is not made.
  float angle() const;
  JointId physicsId() const { return id_; }

 private:
  friend class PhysicsSystem;
  void Remake();

  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0.0f};
  Vector3 axis_{1, 0, 0};
  bool useSpring_ = false;
  float spring_ = 0;
  float damper_ = 0;
  float targetPosition_ = 0;
  bool useLimits_ = false;
  float minLimit_ = 0;
  float maxLimit_ = 0;
  bool enableCollision_ = false;
  bool useSuspension_ = false;
  Vector3 travelAxis_{0, 1, 0};
  float travelSpring_ = 0;
  float travelDamper_ = 0;
  float targetTravel_ = 0;
  float minTravel_ = 0;
  float maxTravel_ = 0;
  // Run-time state.
  PhysicsSystem* system_ = nullptr;
  JointId id_;
  BodyId madeWith_, madeWithConnected_;
  bool failed_ = false;
};

}  // namespace tb
