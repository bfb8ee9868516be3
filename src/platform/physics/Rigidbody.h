#pragma once
// A rigid body on a scene object. Its node follows the simulation after every physics step;
// moving the node by code teleports the body there before the next step (velocity kept).
// Colliders on the object and below it (down to the next rigid body) form its shape.
//
// Units: kg, m/s, rad/s (angular velocity and maxAngularVelocity), world axes unless a name
// says relative. Setters apply at once; a body not yet in the world (component not enabled)
// keeps the values and starts with them.
#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace tb {

class PhysicsSystem;
class PhysicsWorld;

class Rigidbody : public Component {
  TB_COMPONENT(Rigidbody, Component)
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  // Per-scene fields: mass, drag, angularDrag, useGravity, isKinematic, constraints
  // (BodyConstraints bits: 1 2 4 freeze position x y z, 8 16 32 freeze rotation x y z).
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  float mass() const { return mass_; }
  void SetMass(float kg);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDrag);  // infinity locks rotation
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  uint32_t constraints() const { return constraints_; }
  void SetConstraints(uint32_t constraints);
  // Run-time values (not scene fields).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);
  int solverIterations() const { return solverIterations_; }
  void SetSolverIterations(int iterations);

  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  // The body's pose (the node's pose as of the last step).
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 worldCenterOfMass() const;
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  // Kinematic bodies glide there during the next step (pushing dynamic ones); others teleport.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // The body in the physics world (null while the component is not enabled).
  BodyId physicsId() const { return id_; }

 private:
  friend class PhysicsSystem;
  PhysicsWorld* Live() const;  // the world when the body exists

  // Per-scene values.
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  uint32_t constraints_ = 0;
  // Run-time state.
  float maxAngularVelocity_ = 7;
  int solverIterations_ = 6;
  Vector3 pendingVelocity_{0.0f};
  Vector3 pendingAngularVelocity_{0.0f};
  BodyId id_;
  PhysicsSystem* system_ = nullptr;
  unsigned nodeStamp_ = 0;  // the node's change stamp when physics last wrote or read it
  int depth_ = 0;           // nodes above this one (parents are written first)
  bool movePending_ = false;
  Vector3 movePosition_{0.0f};
  Quaternion moveRotation_ = kIdentity;
};

}  // namespace tb
