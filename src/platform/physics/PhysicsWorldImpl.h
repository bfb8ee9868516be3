#pragma once
// Internal to platform/physics: the state behind PhysicsWorld. Not for game code.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/LayerMatrix.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeFactory.h"
#include "platform/physics/SphereHeightFieldAlgorithm.h"

namespace tb {
namespace physics_detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) {
  Quaternion r;
  r.x = q.x();
  r.y = q.y();
  r.z = q.z();
  r.w = q.w();
  return r;
}
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

inline constexpr uint32_t kNoSlot = 0xffffffffu;
// Contacts closer than this count as touching (metres).
inline constexpr float kTouchDistance = 0.01f;

// Collision objects carry: user pointer = the owning Impl; user index = body slot;
// user index 2 = trigger collider slot + 1 (0 for a body's own compound object).
// Shapes carry: user pointer = the owning Impl; user index = collider slot + 1; user index 2 = layer.

struct ColliderRec {
  uint32_t generation = 1;
  bool alive = false;
  uint32_t body = kNoSlot;
  BuiltShape built;
  std::unique_ptr<btCollisionObject> trigger;  // triggers only: an object of their own
  Vector3 localPosition{0.0f};
  Quaternion localRotation = kIdentity;
  btTransform nodeLocal = btTransform::getIdentity();  // shape frame relative to the node
  int layer = 0;
  bool isTrigger = false;
  float friction = 0.6f;
  float restitution = 0;
  void* userData = nullptr;
};

struct BodyRec {
  uint32_t generation = 1;
  bool alive = false;
  BodyType type = BodyType::Dynamic;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rb;
  // Node frame -> centre-of-mass frame (Bullet's body frame), and its inverse.
  btTransform principal = btTransform::getIdentity();
  btTransform principalInv = btTransform::getIdentity();
  std::vector<uint32_t> colliders;  // creation order
  std::vector<uint32_t> joints;
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  float maxAngularVelocity = 7;
  bool useGravity = true;
  uint32_t constraints = 0;
  int solverIterations = 6;
  bool canSleep = true;
  void* userData = nullptr;
  LayerMask solidLayers = 0;    // layers of its non-trigger colliders
  LayerMask solidCollides = 0;  // layers those collide with
  bool massDirty = false;
  bool proxyDirty = false;
  bool hasConcave = false;
  // Velocities as the step began (relative velocities of new contacts).
  btVector3 stepStartVelocity{0, 0, 0};
  btVector3 stepStartAngularVelocity{0, 0, 0};
  // Kinematic move of the coming step.
  bool moving = false;
  btTransform moveFrom = btTransform::getIdentity();
  btTransform moveTo = btTransform::getIdentity();
};

enum class JointKind { Axle, Spring6Dof, Wheel };

struct JointRec {
  uint32_t generation = 1;
  bool alive = false;
  JointKind kind = JointKind::Axle;
  std::unique_ptr<btTypedConstraint> constraint;
  uint32_t a = kNoSlot;  // kNoSlot: the world
  uint32_t b = kNoSlot;
  btTransform frameA = btTransform::getIdentity();  // in each body's centre-of-mass frame
  btTransform frameB = btTransform::getIdentity();
  HingeSettings settings;
};

struct RayScratch {
  uint32_t collider;
  btScalar fraction;
  btVector3 normal;
};

struct PairKey {
  uint64_t a = 0, b = 0;
  auto operator<=>(const PairKey&) const = default;
};

inline uint64_t Pack(ColliderId id) { return (static_cast<uint64_t>(id.generation) << 32) | id.index; }
inline ColliderId UnpackCollider(uint64_t v) {
  return ColliderId{static_cast<uint32_t>(v & 0xffffffffu), static_cast<uint32_t>(v >> 32)};
}

// Bullet's world stepped our way: one fixed step of several internal steps, with drag, frozen
// axes and the angular speed cap applied between the solver and the integration of each, and one
// broadphase pass for the whole step.
class SteppedWorld final : public btDiscreteDynamicsWorld {
 public:
  SteppedWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
               btCollisionConfiguration* config, PhysicsWorld::Impl* owner)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}
  void StepFixed(btScalar dt, int subSteps);
  // The broadphase runs once a step, on the first internal step, with every body's box swept over
  // the whole step; the later internal steps test the pairs it found.
  void performDiscreteCollisionDetection() override;

 protected:
  void integrateTransforms(btScalar h) override;

 private:
  PhysicsWorld::Impl* owner_;
  int subStep_ = 0, subSteps_ = 1;
};

// The shape of ours a contact or overlap reached (walking up from a triangle to its mesh).
const btCollisionShape* OwnShape(const btCollisionObjectWrapper* w);

// Broadphase filter: layer unions, body kinds, never a body with itself.
struct PairFilter : btOverlapFilterCallback {
  const PhysicsWorld::Impl* owner = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsSettings& s);
  ~Impl();

  using BodyRec = physics_detail::BodyRec;
  using ColliderRec = physics_detail::ColliderRec;
  using JointRec = physics_detail::JointRec;
  using PairKey = physics_detail::PairKey;

  // Lookups; a bad handle logs "PhysicsWorld::<op>: ..." and yields null.
  BodyRec* Body(BodyId id, const char* op);
  const BodyRec* Body(BodyId id, const char* op) const;
  ColliderRec* Collider(ColliderId id, const char* op);
  const ColliderRec* Collider(ColliderId id, const char* op) const;
  JointRec* Joint(JointId id, const char* op);
  const JointRec* Joint(JointId id, const char* op) const;
  BodyId BodyHandle(uint32_t slot) const { return BodyId{slot, bodies[slot].generation}; }
  ColliderId ColliderHandle(uint32_t slot) const { return ColliderId{slot, colliders[slot].generation}; }

  btTransform NodeTransform(const BodyRec& b) const { return b.rb->getWorldTransform() * b.principalInv; }
  void SetNodeTransform(BodyRec& b, const btTransform& node, bool teleport);
  void Wake(BodyRec& b);
  void UpdateAabb(btCollisionObject* o);  // no-op while o is out of the world
  void ApplyFactors(BodyRec& b);
  void ApplyGravityFlag(BodyRec& b);
  void UpdateMass(BodyRec& b);
  void ShiftPrincipal(BodyRec& b, const btTransform& shift);
  // A static or kinematic body of one solid collider takes that collider's frame as its own.
  void CentreOnOnlyChild(BodyRec& b);
  // Gives the body its only collider's shape itself where that shape sits at the body's frame,
  // else the compound; pairs made for the other shape are dropped.
  void FitShape(BodyRec& b);
  // After a solid collider came, went or moved: the two above as the body's type asks.
  void ChildrenChanged(BodyRec& b);
  void RefreshLayers(BodyRec& b);
  void MarkProxyDirty(BodyRec& b);
  void FlushChanges();
  void ApplyType(BodyRec& b, BodyType type);
  void UpdateTriggerObject(const BodyRec& b, ColliderRec& c);
  void DestroyColliderSlot(uint32_t slot);
  void DestroyJointSlot(uint32_t slot);
  void BuildJoint(JointRec& j);
  // The stiffest spring the joint's bodies stay stable with at the internal step, N·m/rad.
  btScalar SpringCap(const JointRec& j) const;
  btScalar TravelSpringCap(const JointRec& j) const;
  void ApplySpring(JointRec& j);
  void ForgetPairsOf(ColliderId id);
  // Collider slot struck at `index` of a contact or ray on object o (kNoSlot if none).
  uint32_t ColliderOf(const btCollisionObject* o, int index) const;
  bool ObjectsMayCollide(const btCollisionObject* o0, const btCollisionObject* o1) const;
  int SolverIterations() const;

  // Stepping internals (called by SteppedWorld).
  void BeforeSubStep(int index, int count, btScalar h);
  // Boxes of kinematic moves and of triggers on moving bodies also cover where they end the step
  // (Bullet sweeps only dynamic bodies' boxes).
  void SweepMovingBoxes(btScalar step);
  // Frozen axes and the angular speed cap; with applyDrag also drag.
  void LimitVelocities(btScalar h, bool applyDrag);

  void BuildContactEvents();

  PhysicsSettings settings;
  LayerMatrix matrix;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  // Spheres against height fields, both orders; they outlive the dispatcher that uses them.
  physics_detail::SphereHeightFieldAlgorithm::CreateFunc sphereOnField, fieldUnderSphere;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<physics_detail::SteppedWorld> world;
  physics_detail::PairFilter filter;

  std::vector<BodyRec> bodies;
  std::vector<uint32_t> freeBodies;
  std::vector<ColliderRec> colliders;
  std::vector<uint32_t> freeColliders;
  std::vector<JointRec> joints;
  std::vector<uint32_t> freeJoints;
  size_t liveBodies = 0;
  uint64_t steps = 0;
  bool allProxiesDirty = false;
  bool solverDirty = true;
  std::vector<uint32_t> dirtyBodies;
  std::vector<uint32_t> movingTriggers;  // trigger slots on non-static bodies
  std::vector<uint32_t> kinematicMoves;  // body slots with a pending MoveKinematic

  // Contacts of the last step.
  std::vector<PairKey> touching, touchingBefore;
  std::vector<PairKey> overlapping, overlappingBefore;
  struct PointRef {
    PairKey key;
    uint32_t order;
    const btPersistentManifold* manifold;
    int index;
    bool flipped;  // the key's collider a sits on the manifold's body 1
  };
  std::vector<PointRef> pointRefs;
  std::vector<TriggerEvent> triggerEvents;
  std::vector<CollisionEvent> enterEvents, exitEvents;
  std::vector<ContactPointData> contactPoints;
  ContactEvents events;

  // Scratch for queries and mass sharing.
  std::unique_ptr<btSphereShape> querySphere;
  std::unique_ptr<btCollisionObject> queryObject;
  std::vector<btScalar> massScratch;
  std::vector<physics_detail::RayScratch> rayScratch;
};

}  // namespace tb
