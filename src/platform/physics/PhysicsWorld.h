#pragma once
// The rigid-body world: bodies, their colliders, hinges, layer switches, queries and the contacts
// of each step, over Bullet. Speaks only in the engine's types and generational handles.
//
// Bodies: a body has the pose of its node; its colliders sit at poses relative to that node and
// together form its shape. The centre of mass and the inertia of a dynamic body follow from its
// colliders (mass shared by volume) and are recomputed when colliders are added or removed, not
// when they move. Every collider keeps its own layer, and the layer switches apply per collider,
// also between colliders of two compound bodies. Triggers take part in no response and are hit
// by no query.
//
// Timing: Step advances one fixed step (default 0.025 s) in subSteps internal steps; pairs of
// bodies whose boxes meet are found once a step, over the boxes swept through it. Forces added
// in Force or Acceleration mode act over the whole next step and are then cleared. Drag, frozen
// axes and maxAngularVelocity are applied on every internal step. Contacts of a step are data
// (contactEvents) read after Step; nothing calls out of the world while it steps, so a reader may
// destroy bodies and colliders while walking the events.
//
// Errors: a stale or null handle, a bad setting or a malformed shape logs one error naming the
// operation and the field; creation then returns a null handle and setters do nothing.
#include <memory>
#include <vector>

#include "platform/physics/LayerMatrix.h"
#include "platform/physics/PhysicsTypes.h"

namespace tb {

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // --- stepping -------------------------------------------------------------------------------
  void Step();
  float fixedStep() const;
  void SetFixedStep(float seconds);  // > 0
  int subSteps() const;
  void SetSubSteps(int count);  // 1..64
  Vector3 gravity() const;
  void SetGravity(const Vector3& acceleration);
  uint64_t stepCount() const;

  // --- layers ---------------------------------------------------------------------------------
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  const LayerMatrix& layerMatrix() const;

  // --- bodies ---------------------------------------------------------------------------------
  BodyId CreateBody(const BodySettings& settings);
  // Destroys the body with its colliders and the hinges that use it. No events are raised for
  // its contacts.
  void DestroyBody(BodyId body);
  bool IsValid(BodyId body) const;
  size_t bodyCount() const;
  // What Bullet itself holds: collision objects (bodies and trigger objects) and constraints
  // (diagnostics: a long run checks that they stay bounded).
  size_t collisionObjectCount() const;
  size_t constraintCount() const;

  BodyType type(BodyId body) const;
  // Static, kinematic and dynamic may be switched at any time; a dynamic body cannot hold a
  // triangle mesh or height field.
  void SetType(BodyId body, BodyType type);
  // Pose of the body's node.
  Vector3 position(BodyId body) const;
  Quaternion rotation(BodyId body) const;
  // Both at once (one lookup; what the write-back of every body each step uses).
  void GetPose(BodyId body, Vector3& outPosition, Quaternion& outRotation) const;
  // Teleports the node (and keeps the velocity).
  void SetPose(BodyId body, const Vector3& position, const Quaternion& rotation);
  // Kinematic bodies: reach this node pose by the end of the next step, moving smoothly through
  // its internal steps and pushing dynamic bodies on the way. Other bodies: SetPose.
  void MoveKinematic(BodyId body, const Vector3& position, const Quaternion& rotation);
  // Velocity of the centre of mass, m/s, and angular velocity, rad/s.
  Vector3 velocity(BodyId body) const;
  void SetVelocity(BodyId body, const Vector3& velocity);
  Vector3 angularVelocity(BodyId body) const;
  void SetAngularVelocity(BodyId body, const Vector3& angularVelocity);
  Vector3 pointVelocity(BodyId body, const Vector3& worldPoint) const;
  Vector3 worldCenterOfMass(BodyId body) const;
  float mass(BodyId body) const;
  void SetMass(BodyId body, float mass);
  float drag(BodyId body) const;
  void SetDrag(BodyId body, float drag);
  float angularDrag(BodyId body) const;
  void SetAngularDrag(BodyId body, float angularDrag);  // infinity locks rotation
  float maxAngularVelocity(BodyId body) const;
  void SetMaxAngularVelocity(BodyId body, float radiansPerSecond);
  bool useGravity(BodyId body) const;
  void SetUseGravity(BodyId body, bool useGravity);
  uint32_t constraints(BodyId body) const;
  void SetConstraints(BodyId body, uint32_t constraints);  // BodyConstraints bits
  int solverIterations(BodyId body) const;
  void SetSolverIterations(BodyId body, int iterations);
  bool isSleeping(BodyId body) const;
  void Sleep(BodyId body);
  void WakeUp(BodyId body);
  void* userData(BodyId body) const;
  void SetUserData(BodyId body, void* userData);
  // Colliders of the body in creation order.
  std::vector<ColliderId> colliders(BodyId body) const;

  // Forces (world axes) and relative forces (the node's axes); torques in N·m. Waking the body.
  void AddForce(BodyId body, const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(BodyId body, const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId body, const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(BodyId body, const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyId body, const Vector3& force, const Vector3& worldPoint,
                          ForceMode mode = ForceMode::Force);

  // --- colliders ------------------------------------------------------------------------------
  ColliderId CreateCollider(BodyId body, const ColliderSettings& settings);
  void DestroyCollider(ColliderId collider);
  bool IsValid(ColliderId collider) const;
  BodyId body(ColliderId collider) const;
  int layer(ColliderId collider) const;
  void SetLayer(ColliderId collider, int layer);
  bool isTrigger(ColliderId collider) const;
  // Pose relative to the body's node; may change every step (a turning turret's colliders).
  void SetLocalPose(ColliderId collider, const Vector3& localPosition, const Quaternion& localRotation);
  Vector3 localPosition(ColliderId collider) const;
  Quaternion localRotation(ColliderId collider) const;
  void* userData(ColliderId collider) const;
  void SetUserData(ColliderId collider, void* userData);
  // World-space bounding box.
  void GetBounds(ColliderId collider, Vector3& outMin, Vector3& outMax) const;

  // --- joints ---------------------------------------------------------------------------------
  JointId CreateHinge(const HingeSettings& settings);
  void DestroyJoint(JointId joint);
  bool IsValid(JointId joint) const;
  // Current hinge angle in degrees, (-180, 180].
  float hingeAngle(JointId joint) const;
  void SetHingeSpring(JointId joint, float spring, float damper, float targetAngleDegrees);
  // Wheel-mode hinges: how far the wheel has moved along the travel axis from where it was made,
  // metres (positive along travelAxis); 0 for other hinges.
  float suspensionTravel(JointId joint) const;
  // Takes useSpring, spring, damper, targetAngle, useLimits, minAngle, maxAngle,
  // enableCollision and the wheel-mode spring, damper, target and limits from settings; the bodies, anchor and axis stay as the hinge was made.
  void UpdateHinge(JointId joint, const HingeSettings& settings);

  // --- queries (triggers are never hit; only colliders on layers in mask) ---------------------
  // Closest hit within maxDistance along direction (need not be unit length).
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
               RayHit& outHit);
  // Every collider struck (one hit each, its nearest), nearest first. Returns the count.
  int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                 std::vector<RayHit>& outHits);
  bool Linecast(const Vector3& start, const Vector3& end, LayerMask mask, RayHit& outHit);
  // Colliders overlapping the sphere, in handle order. Returns the count.
  int OverlapSphere(const Vector3& center, float radius, LayerMask mask, std::vector<ColliderId>& outColliders);

  // --- contacts -------------------------------------------------------------------------------
  // Contacts of the last Step.
  const ContactEvents& contactEvents() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tb
