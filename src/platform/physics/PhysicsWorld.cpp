/*
 * Runs a Bullet dynamics world behind handles for bodies, colliders and hinges. Records live in
 * slot vectors and own their Bullet objects, which carry the slot back in their user indices so
 * that filters and callbacks can find the record. Setters change records and mark bodies dirty;
 * Step first flushes that, then runs the internal steps, settles kinematic moves and gathers
 * contact events. Bullet keeps a body's pose at its centre of mass, callers see the node's pose,
 * and each record's principal transform links the two. Calls given a stale handle or bad values
 * log an error and leave the world unchanged.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log/Log.h"
#include "platform/physics/Finite.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/WheelConstraint.h"

namespace tb {
using namespace physics_detail;

namespace physics_detail {
namespace {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;
// CreateBody hands both thresholds to Bullet, which lets a body fall asleep once it has stayed
// slower than both for a while.
constexpr float kSleepLinear = 0.1f;   // m/s
constexpr float kSleepAngular = 0.1f;  // rad/s


// A usable rotation: finite and not (nearly) zero; returned unit length.
bool NormalizeRotation(const Quaternion& in, Quaternion& out) {
  if (!Finite(in)) return false;
  const float len = std::sqrt(in.x * in.x + in.y * in.y + in.z * in.z + in.w * in.w);
  // On failure out is left untouched, so a caller must test the result before using it.
  if (len < 1e-6f) return false;
  out = Quaternion(in.w / len, in.x / len, in.y / len, in.z / len);
  return true;
}

// Layer switches apply between single colliders, also inside compounds.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  // CreateCollider stores the owning Impl in each shape's user pointer and the layer in its second
  // user index. Shapes without that tag, or tagged by different worlds, are let through because
  // there is no common matrix to ask.
  const void* w0 = s0->getUserPointer();
  if (!w0 || w0 != s1->getUserPointer()) return true;
  return static_cast<const PhysicsWorld::Impl*>(w0)->matrix.Collides(s0->getUserIndex2(), s1->getUserIndex2());
}

// A height field is solid below its surface. A convex shape whose centre has sunk under a
// triangle (dropped into the ground, or pressed through it by a joint) would get a contact normal
// pointing down and be pushed further in, and held there fight its joints for ever. Such a
// contact is turned to the triangle's upward face normal, with the depth of the shape's lowest
// point under the triangle's plane, so the ground always pushes out upwards.
void PushOutOfHeightField(btManifoldPoint& cp, const btCollisionObjectWrapper* field,
                          const btCollisionObjectWrapper* other, bool fieldIsA) {
  // The wrapper of a height field contact holds the single triangle that was hit, not the whole
  // field.
  const btCollisionShape* leaf = field->getCollisionShape();
  const btCollisionShape* body = other->getCollisionShape();
  // A face normal needs a triangle, and the lowest point below is found with a support function
  // that only convex shapes have.
  if (leaf->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE || !body->isConvex()) return;
  const auto* triangle = static_cast<const btTriangleShape*>(leaf);
  const btTransform& ft = field->getWorldTransform();
  const btVector3 v0 = ft * triangle->m_vertices1[0];
  btVector3 n = (ft.getBasis() * (triangle->m_vertices1[1] - triangle->m_vertices1[0]))
                    .cross(ft.getBasis() * (triangle->m_vertices1[2] - triangle->m_vertices1[0]));
  // The cross product is twice the triangle's area long, so a sliver has no direction worth
  // trusting and its contact stays as Bullet made it.
  if (n.length2() < 1e-12f) return;
  n.normalize();
  // The winding may give either side of the face. Column 1 of the field's basis is its own up
  // axis, so n points out of the ground even when the field is tilted.
  if (n.dot(ft.getBasis().getColumn(1)) < 0) n = -n;
  // The normal as stored points from B to A; away from the ground it is n.
  const btVector3 away = fieldIsA ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB;
  // A contact that already pushes the shape out on the upper side is kept; only those pointing
  // into the ground are rewritten.
  if (away.dot(n) >= 0) return;
  const btTransform& ot = other->getWorldTransform();
  // The support function wants its direction in the shape's own frame, hence the transposed basis,
  // which is the inverse of a rotation.
  const btVector3 lowest = ot * static_cast<const btConvexShape*>(body)->localGetSupportingVertex(ot.getBasis().transpose() * -n);
  // Negative under the plane: with flat ground at height 0 and the lowest point at -0.2, depth is
  // -0.2 and onField comes out at height 0, straight above that point.
  const btScalar depth = (lowest - v0).dot(n);
  const btVector3 onField = lowest - n * depth;
  cp.m_distance1 = depth;
  // Both branches keep Bullet's rule that the distance equals (point on A - point on B) along the
  // normal on B. Changing the normal without swapping the points to match would flip the sign of
  // the depth.
  if (fieldIsA) {
    cp.m_normalWorldOnB = -n;
    cp.m_positionWorldOnA = onField;
    cp.m_positionWorldOnB = lowest;
    // Bullet recomputes a kept contact from its local points in later steps. They are relative to
    // the collision objects, not to the triangle or child shape, so the object's transform is used
    // here.
    cp.m_localPointA = field->getCollisionObject()->getWorldTransform().invXform(onField);
    cp.m_localPointB = other->getCollisionObject()->getWorldTransform().invXform(lowest);
  } else {
    cp.m_normalWorldOnB = n;
    cp.m_positionWorldOnA = lowest;
    cp.m_positionWorldOnB = onField;
    cp.m_localPointA = other->getCollisionObject()->getWorldTransform().invXform(lowest);
    cp.m_localPointB = field->getCollisionObject()->getWorldTransform().invXform(onField);
  }
}

// Friction and restitution are the averages of the two colliders' values.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int) {
  // The wrapper's own shape may be a triangle of a mesh or field, so the collider's shape is
  // looked for up the chain of parents.
  const btCollisionShape* s0 = OwnShape(w0);
  const btCollisionShape* s1 = OwnShape(w1);
  // Both shapes must belong to the same world, because the slots read below index that world's
  // collider vector.
  if (!s0 || !s1 || s0->getUserPointer() != s1->getUserPointer()) return false;
  if (s0->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) PushOutOfHeightField(cp, w0, w1, true);
  else if (s1->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) PushOutOfHeightField(cp, w1, w0, false);
  const auto* world = static_cast<const PhysicsWorld::Impl*>(s0->getUserPointer());
  // Shapes store their slot plus one, so the one is taken off again.
  const ColliderRec& c0 = world->colliders[static_cast<size_t>(s0->getUserIndex() - 1)];
  const ColliderRec& c1 = world->colliders[static_cast<size_t>(s1->getUserIndex() - 1)];
  // Bullet has already put its own combination of the two objects' values here. Colliders of 0.6
  // and 0.2 give a friction of 0.4.
  cp.m_combinedFriction = 0.5f * (c0.friction + c1.friction);
  cp.m_combinedRestitution = 0.5f * (c0.restitution + c1.restitution);
  return true;
}

// Basis whose x axis is `axis` (unit).
btMatrix3x3 BasisAlong(const btVector3& axis) {
  // btPlaneSpace1 yields two unit vectors square to the axis and to each other. The matrix
  // constructor takes rows, so the three vectors are written interleaved to become the columns x,
  // y and z.
  btVector3 u, v;
  btPlaneSpace1(axis, u, v);
  return btMatrix3x3(axis.x(), u.x(), v.x(), axis.y(), u.y(), v.y(), axis.z(), u.z(), v.z());
}

// Basis whose x axis is `axis` (unit) and whose y axis is `second` made square to it.
btMatrix3x3 BasisAlongWith(const btVector3& axis, const btVector3& second) {
  // Takes out the part of second that lies along the axis: axis (1, 0, 0) with second (0.5, 1, 0)
  // gives y (0, 1, 0) and z (0, 0, 1). The two must not be parallel, or there would be nothing
  // left to normalise; CreateHinge checks that first.
  const btVector3 v = (second - axis * second.dot(axis)).normalized();
  const btVector3 w = axis.cross(v);
  return btMatrix3x3(axis.x(), v.x(), w.x(), axis.y(), v.y(), w.y(), axis.z(), v.z(), w.z());
}

// The comparisons are written so that a NaN fails them, and the isfinite calls keep infinity out.
// A minimum equal to the maximum is allowed and holds the wheel at one height.
bool ValidTravel(const HingeSettings& s) {
  return s.travelSpring >= 0 && std::isfinite(s.travelSpring) && s.travelDamper >= 0 && std::isfinite(s.travelDamper) &&
         std::isfinite(s.targetTravel) && std::isfinite(s.minTravel) && std::isfinite(s.maxTravel) &&
         s.minTravel <= s.maxTravel;
}
constexpr const char* kBadTravel =
    "travelSpring and travelDamper must be >= 0, the target finite and minTravel <= maxTravel";

// Hinge frames keep the turning axis as x; btHingeConstraint wants it as z.
const btTransform& XToZ() {
  // The columns of this rotation send z to x, x to y and y to z. A hinge frame multiplied by it on
  // the right therefore has its old x axis, the axle, as its new z axis.
  static const btTransform t(btMatrix3x3(0, 0, 1, 1, 0, 0, 0, 1, 0));
  return t;
}

// Reuses the slot freed last, or appends a record. Appending may move the whole vector, so
// references to records of the same kind must be taken after this call. The Bullet objects stay
// where they are, as records hold them by pointer.
template <class Rec>
uint32_t TakeSlot(std::vector<Rec>& recs, std::vector<uint32_t>& freeList) {
  uint32_t slot;
  if (!freeList.empty()) {
    slot = freeList.back();
    freeList.pop_back();
  } else {
    slot = static_cast<uint32_t>(recs.size());
    recs.emplace_back();
  }
  recs[slot].alive = true;
  return slot;
}

// Gives the slot back under a new generation, so old handles to it stop matching. Zero means a
// null handle and is skipped: after 4294967295 comes 1. Resetting the record frees its Bullet
// objects, so these must have left the world before.
template <class Rec>
void ReleaseSlot(std::vector<Rec>& recs, std::vector<uint32_t>& freeList, uint32_t slot) {
  uint32_t next = recs[slot].generation + 1;
  if (next == 0) next = 1;
  recs[slot] = Rec{};
  recs[slot].generation = next;
  freeList.push_back(slot);
}

// An empty name adds nothing to a message; the name "Tank" turns "CreateBody: ..." into
// "CreateBody (Tank): ...".
std::string Context(std::string_view name) { return name.empty() ? std::string() : fmt::format(" ({})", name); }

// Does nothing when the value is absent, so callers need not check whether a slot is in the list.
// The order of the rest is kept.
void EraseValue(std::vector<uint32_t>& v, uint32_t value) { v.erase(std::remove(v.begin(), v.end(), value), v.end()); }

}  // namespace

// Climbs from the leaf that touched to the nearest shape tagged by CreateCollider. The body's
// compound carries no tag, so it is passed over; null means that no collider shape is in the
// chain.
const btCollisionShape* OwnShape(const btCollisionObjectWrapper* w) {
  for (; w; w = w->m_parent)
    if (w->getCollisionShape()->getUserPointer()) return w->getCollisionShape();
  return nullptr;
}

// Takes the place of Bullet's group and mask test, which is why objects are added with all bits
// set.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return owner->ObjectsMayCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  static_cast<const btCollisionObject*>(p1->m_clientObject));
}

// Runs one Step as equal internal steps: 0.025 s in three makes h about 0.00833 s. Gravity is
// applied once before the loop and forces are cleared once after it, so a force added between
// Steps acts through all internal steps. subSteps must be at least 1, which the constructor and
// SetSubSteps see to.
void SteppedWorld::StepFixed(btScalar dt, int subSteps) {
  const btScalar h = dt / static_cast<btScalar>(subSteps);
  applyGravity();
  subSteps_ = subSteps;
  for (int i = 0; i < subSteps; ++i) {
    subStep_ = i;
    // Poses of kinematic bodies and triggers must be in place before the internal step looks for
    // contacts.
    owner_->BeforeSubStep(i, subSteps, h);
    internalSingleStepSimulation(h);
  }
  clearForces();
}

// Pairs are found once per Step, in the first internal step, and the later ones only renew the
// contacts of those pairs. The boxes must therefore cover the motion of the whole Step, or a pair
// that meets in a later internal step would be missed.
void SteppedWorld::performDiscreteCollisionDetection() {
  btDispatcherInfo& info = getDispatchInfo();
  if (subStep_ == 0) {
    // Bullet widens a moving body's box by where it will be after the time step: here the step.
    const btScalar h = info.m_timeStep;
    info.m_timeStep = h * static_cast<btScalar>(subSteps_);
    updateAabbs();
    // Comes after updateAabbs, which would otherwise overwrite the swept boxes, and before the
    // pairs are computed from them.
    owner_->SweepMovingBoxes(info.m_timeStep);
    // The true internal step goes back in, since the same info is passed on to the contact search
    // below.
    info.m_timeStep = h;
    computeOverlappingPairs();
  }
  getDispatcher()->dispatchAllCollisionPairs(m_broadphasePairCache->getOverlappingPairCache(), info, getDispatcher());
}

// Drag and the limits come last, after the solver and just before poses move, so the speeds that
// move the bodies already obey the caps and frozen axes.
void SteppedWorld::integrateTransforms(btScalar h) {
  owner_->LimitVelocities(h, true);
  btDiscreteDynamicsWorld::integrateTransforms(h);
}

}  // namespace physics_detail

// ------------------------------------------------------------------------------------------------
// Impl

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s) {
  // Negated so that a NaN, for which every comparison is false, is replaced as well.
  if (!(settings.fixedStep > 0) || !Finite(settings.fixedStep)) {
    log::Error("PhysicsWorld: fixedStep must be > 0 (got {}); using 0.025", settings.fixedStep);
    settings.fixedStep = 0.025f;
  }
  if (settings.subSteps < 1 || settings.subSteps > 64) {
    log::Error("PhysicsWorld: subSteps must lie in 1..64 (got {}); using {}", settings.subSteps,
               PhysicsSettings{}.subSteps);
    settings.subSteps = PhysicsSettings{}.subSteps;
  }
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  // The dispatcher looks algorithms up by the ordered pair of shape types, so the sphere and field
  // case is registered both ways; the flag marks the one in which the field comes first.
  fieldUnderSphere.m_swapped = true;
  dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE, &sphereOnField);
  dispatcher->registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &fieldUnderSphere);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<SteppedWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get(), this);
  world->setGravity(ToBt(settings.gravity));
  // Bullet then refreshes the boxes of active objects only. Code that moves a sleeping or static
  // object has to call UpdateAabb itself.
  world->setForceUpdateAllAabbs(false);
  // Makes Bullet sort the pairs before working through them, so their order does not hang on how
  // they happened to be stored.
  world->getDispatchInfo().m_deterministicOverlappingPairs = true;
  filter.owner = this;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // These callbacks are Bullet globals shared by all worlds. They hold no world of their own and
  // find it through the shapes' user pointers.
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
  gContactAddedCallback = &ContactAdded;
  querySphere = std::make_unique<btSphereShape>(1.0f);
  queryObject = std::make_unique<btCollisionObject>();
  queryObject->setCollisionShape(querySphere.get());
}

// Bullet holds plain pointers, so everything leaves the world before the records that own it are
// cleared. Constraints go first because they refer to bodies, and the world itself goes before the
// dispatcher, broadphase and solver it was built on.
PhysicsWorld::Impl::~Impl() {
  for (JointRec& j : joints)
    if (j.alive && j.constraint) world->removeConstraint(j.constraint.get());
  for (ColliderRec& c : colliders)
    if (c.alive && c.trigger) world->removeCollisionObject(c.trigger.get());
  for (BodyRec& b : bodies)
    if (b.alive) world->removeRigidBody(b.rb.get());
  joints.clear();
  colliders.clear();
  bodies.clear();
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
  world.reset();
}

BodyRec* PhysicsWorld::Impl::Body(BodyId id, const char* op) {
  return const_cast<BodyRec*>(static_cast<const Impl*>(this)->Body(id, op));
}
// Turns a handle into its record, or logs why it cannot and returns null. A handle with generation
// 1 goes stale as soon as its slot is released, as the slot then carries 2. op is the public
// method named in the message.
const BodyRec* PhysicsWorld::Impl::Body(BodyId id, const char* op) const {
  if (id.generation != 0 && id.index < bodies.size()) {
    const BodyRec& b = bodies[id.index];
    if (b.alive && b.generation == id.generation) return &b;
  }
  // An index beyond the vector is reported as stale too.
  log::Error("PhysicsWorld::{}: {} body handle", op, id ? "stale" : "null");
  return nullptr;
}
ColliderRec* PhysicsWorld::Impl::Collider(ColliderId id, const char* op) {
  return const_cast<ColliderRec*>(static_cast<const Impl*>(this)->Collider(id, op));
}
const ColliderRec* PhysicsWorld::Impl::Collider(ColliderId id, const char* op) const {
  if (id.generation != 0 && id.index < colliders.size()) {
    const ColliderRec& c = colliders[id.index];
    if (c.alive && c.generation == id.generation) return &c;
  }
  log::Error("PhysicsWorld::{}: {} collider handle", op, id ? "stale" : "null");
  return nullptr;
}
JointRec* PhysicsWorld::Impl::Joint(JointId id, const char* op) {
  return const_cast<JointRec*>(static_cast<const Impl*>(this)->Joint(id, op));
}
const JointRec* PhysicsWorld::Impl::Joint(JointId id, const char* op) const {
  if (id.generation != 0 && id.index < joints.size()) {
    const JointRec& j = joints[id.index];
    if (j.alive && j.generation == id.generation) return &j;
  }
  log::Error("PhysicsWorld::{}: {} joint handle", op, id ? "stale" : "null");
  return nullptr;
}

// An object that is not in the world has no broadphase entry. That happens while ApplyType has a
// body taken out, or not yet added, and shifts its frame.
void PhysicsWorld::Impl::UpdateAabb(btCollisionObject* o) {
  if (o->getBroadphaseHandle()) world->updateSingleAabb(o);
}

// Static and kinematic bodies are left alone; ApplyType sets their state. A body that may not
// sleep gets its state forced, so that one put to sleep by Sleep goes back to never deactivating.
void PhysicsWorld::Impl::Wake(BodyRec& b) {
  if (b.type != BodyType::Dynamic) return;
  if (b.canSleep) b.rb->activate(true);
  else b.rb->forceActivationState(DISABLE_DEACTIVATION);
}

// Places a body by its node's pose. With teleport the interpolation pose jumps along and a move
// still waiting from MoveKinematic is dropped, or the next Step would carry the body off to the
// old target.
void PhysicsWorld::Impl::SetNodeTransform(BodyRec& b, const btTransform& node, bool teleport) {
  // Bullet wants the centre of mass: a node at (5, 0, 0) without rotation whose centre lies 1 m
  // above it gives (5, 1, 0).
  const btTransform com = node * b.principal;
  b.rb->setWorldTransform(com);
  if (teleport) {
    b.rb->setInterpolationWorldTransform(com);
    if (b.moving) {
      b.moving = false;
      EraseValue(kinematicMoves, static_cast<uint32_t>(&b - bodies.data()));
    }
  }
  UpdateAabb(b.rb.get());
  // Solid colliders ride along in the body's shape, but a trigger is an object of its own and has
  // to be moved separately.
  for (uint32_t slot : b.colliders)
    if (colliders[slot].trigger) UpdateTriggerObject(b, colliders[slot]);
  Wake(b);
}

// The order of the product matters: the collider's pose within the node is applied first, then the
// node's pose in the world.
void PhysicsWorld::Impl::UpdateTriggerObject(const BodyRec& b, ColliderRec& c) {
  c.trigger->setWorldTransform(NodeTransform(b) * c.nodeLocal);
  UpdateAabb(c.trigger.get());
}

// A factor of 0 keeps forces and impulses from changing the speed along or about a frozen axis.
// Infinite angular drag counts as freezing all three rotations, whatever the constraint bits say.
void PhysicsWorld::Impl::ApplyFactors(BodyRec& b) {
  btVector3 lin(1, 1, 1), ang(1, 1, 1);
  if (b.constraints & kFreezePositionX) lin.setX(0);
  if (b.constraints & kFreezePositionY) lin.setY(0);
  if (b.constraints & kFreezePositionZ) lin.setZ(0);
  if (b.constraints & kFreezeRotationX) ang.setX(0);
  if (b.constraints & kFreezeRotationY) ang.setY(0);
  if (b.constraints & kFreezeRotationZ) ang.setZ(0);
  if (std::isinf(b.angularDrag)) ang.setZero();
  b.rb->setLinearFactor(lin);
  b.rb->setAngularFactor(ang);
  // The factors act on changes of speed only, so speed the body already has along a newly frozen
  // axis is taken out here.
  b.rb->setLinearVelocity(b.rb->getLinearVelocity() * lin);
  b.rb->setAngularVelocity(b.rb->getAngularVelocity() * ang);
}

// The flag keeps Bullet from handing the world's gravity to a body that opted out whenever world
// gravity is set. Bullet stores gravity as a force for the present mass, so this runs again after
// the mass changes.
void PhysicsWorld::Impl::ApplyGravityFlag(BodyRec& b) {
  if (b.type != BodyType::Dynamic) return;
  if (b.useGravity) {
    b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(world->getGravity());
  } else {
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setGravity(btVector3(0, 0, 0));
  }
}

// Moves a body's Bullet frame by shift, given in the old frame, without moving anything in the
// world. Children take the inverse while the body's pose takes the shift, and the two cancel: (com
// * shift) * (inverse * child) = com * child. Every pose stored in the old frame has to change in
// this one call, or shapes, joints or moves would jump.
void PhysicsWorld::Impl::ShiftPrincipal(BodyRec& b, const btTransform& shift) {
  const btTransform inv = shift.inverse();
  b.principal = b.principal * shift;
  b.principalInv = b.principal.inverse();
  btCompoundShape& compound = *b.compound;
  // Bounds are left out for each child and worked out once after the loop.
  for (int i = 0; i < compound.getNumChildShapes(); ++i)
    compound.updateChildTransform(i, inv * compound.getChildTransform(i), false);
  compound.recalculateLocalAabb();
  // A lone child may just have come to lie at the frame's origin, or have left it, which decides
  // the shape the body uses.
  FitShape(b);
  const btTransform com = b.rb->getWorldTransform() * shift;
  b.rb->setWorldTransform(com);
  b.rb->setInterpolationWorldTransform(b.rb->getInterpolationWorldTransform() * shift);
  // A pending move holds centre of mass poses, so its start and its target shift as well.
  if (b.moving) {
    b.moveFrom = b.moveFrom * shift;
    b.moveTo = b.moveTo * shift;
  }
  const uint32_t slot = static_cast<uint32_t>(&b - bodies.data());
  // Joint frames are relative to the bodies and get the same inverse as the children. The live
  // constraint holds its own copy, which each kind takes through its own class; the axle's hinge
  // wants its axis on z.
  for (uint32_t js : b.joints) {
    JointRec& j = joints[js];
    if (j.a == slot) j.frameA = inv * j.frameA;
    if (j.b == slot) j.frameB = inv * j.frameB;
    if (j.kind == JointKind::Axle)
      static_cast<btHingeConstraint*>(j.constraint.get())->setFrames(j.frameA * XToZ(), j.frameB * XToZ());
    else if (j.kind == JointKind::Wheel)
      static_cast<physics_detail::WheelConstraint*>(j.constraint.get())->setFrames(j.frameA, j.frameB);
    else
      static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get())->setFrames(j.frameA, j.frameB);
  }
  UpdateAabb(b.rb.get());
}

namespace {
// The small tolerance absorbs the rounding left by multiplying a transform with an inverse. The
// origin is compared by squared length, hence the squared tolerance.
bool IsIdentity(const btTransform& t) {
  constexpr btScalar eps = 1e-6f;
  const btMatrix3x3& m = t.getBasis();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::abs(m[r][c] - (r == c ? 1 : 0)) > eps) return false;
  return t.getOrigin().length2() <= eps * eps;
}
}  // namespace

// Bullet collides a compound of one child through a compound algorithm and a cache of child pairs
// on every pair it is in; the shape itself on the body costs none of that.
void PhysicsWorld::Impl::FitShape(BodyRec& b) {
  btCompoundShape& compound = *b.compound;
  btCollisionShape* shape = &compound;
  // A body uses its shape exactly at its own pose, so a lone child can stand in for the compound
  // only where its transform is the identity.
  if (compound.getNumChildShapes() == 1 && IsIdentity(compound.getChildTransform(0))) shape = compound.getChildShape(0);
  if (b.rb->getCollisionShape() == shape) return;
  b.rb->setCollisionShape(shape);
  // Cached pair algorithms were chosen for the old shape's type and must be dropped along with the
  // shape.
  if (btBroadphaseProxy* proxy = b.rb->getBroadphaseHandle())
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
  UpdateAabb(b.rb.get());
}

// For bodies that have no use for a centre of mass. Their frame goes onto the only child, which
// brings that child to the identity so FitShape can use it directly; with no children or several
// it goes back to the node.
void PhysicsWorld::Impl::CentreOnOnlyChild(BodyRec& b) {
  const btCompoundShape& compound = *b.compound;
  const btTransform target = compound.getNumChildShapes() == 1
                                 ? colliders[static_cast<size_t>(compound.getChildShape(0)->getUserIndex() - 1)].nodeLocal
                                 : btTransform::getIdentity();
  // The shift is chosen so that the new principal comes out as exactly target: principal *
  // (principalInv * target).
  ShiftPrincipal(b, b.principalInv * target);
}

void PhysicsWorld::Impl::ChildrenChanged(BodyRec& b) {
  // Shifting the principal fits the shape too; dynamic bodies move theirs with the mass.
  if (b.type == BodyType::Dynamic) FitShape(b);
  else CentreOnOnlyChild(b);
}

// Mass, inertia and centre of mass are worked out late: collider changes only set massDirty, and
// this runs at the next Step or when a caller needs the result sooner. Several colliders added in
// a row thus cost one calculation.
void PhysicsWorld::Impl::UpdateMass(BodyRec& b) {
  if (!b.massDirty) return;
  b.massDirty = false;
  if (b.type != BodyType::Dynamic) return;
  btCompoundShape& compound = *b.compound;
  const int n = compound.getNumChildShapes();
  btTransform shift = b.principalInv;  // no colliders: the centre of mass is the node
  btVector3 inertia(1, 1, 1);
  inertia *= 0.1f * b.mass;  // a solid ball of 1 m diameter
  if (n == 1) {
    // One shape: its own frame is principal (primitive shapes' inertia is diagonal there).
    shift = compound.getChildTransform(0);
    compound.getChildShape(0)->calculateLocalInertia(b.mass, inertia);
    // Bullet reads an inertia of 0 as an axis that cannot turn, so a very thin shape gets a small
    // floor instead.
    const float floor = 1e-6f * b.mass;
    inertia.setValue(std::max(inertia.x(), floor), std::max(inertia.y(), floor), std::max(inertia.z(), floor));
  } else if (n > 0) {
    // Several shapes share the mass by volume: 10 kg over volumes 1 and 3 gives 2.5 and 7.5 kg.
    // When no shape has a volume, they share it equally.
    massScratch.resize(static_cast<size_t>(n));
    float total = 0;
    for (int i = 0; i < n; ++i) {
      const auto& c = colliders[static_cast<size_t>(compound.getChildShape(i)->getUserIndex() - 1)];
      massScratch[static_cast<size_t>(i)] = c.built.volume;
      total += c.built.volume;
    }
    for (int i = 0; i < n; ++i)
      massScratch[static_cast<size_t>(i)] =
          total > 0 ? b.mass * massScratch[static_cast<size_t>(i)] / total : b.mass / static_cast<float>(n);
    // Writes the centre of mass and the principal axes into shift, and the inertia about those
    // axes into inertia.
    compound.calculatePrincipalAxisTransform(massScratch.data(), shift, inertia);
    const float floor = 1e-6f * b.mass;
    inertia.setValue(std::max(inertia.x(), floor), std::max(inertia.y(), floor), std::max(inertia.z(), floor));
  }
  // The inertia holds for the axes of the shifted frame, so the shift and the new mass properties
  // belong together.
  ShiftPrincipal(b, shift);
  b.rb->setMassProps(b.mass, inertia);
  b.rb->updateInertiaTensor();
  ApplyGravityFlag(b);
}

// Sums up a body for the broadphase filter: the layers of its solid colliders, and the layers
// those collide with. Triggers are left out because each is filtered by its own layer. The sum is
// coarse, and ChildPairAllowed sorts out the single colliders inside compounds.
void PhysicsWorld::Impl::RefreshLayers(BodyRec& b) {
  b.solidLayers = 0;
  for (uint32_t slot : b.colliders)
    if (!colliders[slot].isTrigger) b.solidLayers |= LayerBit(colliders[slot].layer);
  b.solidCollides = matrix.CollisionMaskOf(b.solidLayers);
}

// The flag keeps a body from being listed twice before the next flush.
void PhysicsWorld::Impl::MarkProxyDirty(BodyRec& b) {
  if (b.proxyDirty) return;
  b.proxyDirty = true;
  dirtyBodies.push_back(static_cast<uint32_t>(&b - bodies.data()));
}

// Brings Bullet up to date with the records at the start of a Step. A change of the layer matrix
// dirties all bodies first, so that the loop below deals with them together with the others.
void PhysicsWorld::Impl::FlushChanges() {
  if (allProxiesDirty) {
    allProxiesDirty = false;
    for (BodyRec& b : bodies)
      if (b.alive) {
        RefreshLayers(b);
        MarkProxyDirty(b);
      }
  }
  // Filters are consulted when a pair is made: a changed body gets its pairs made afresh.
  for (uint32_t slot : dirtyBodies) {
    BodyRec& b = bodies[slot];
    // A listed body may have been destroyed since, or its slot reused and listed again; the flag
    // makes the second entry do nothing.
    if (!b.alive || !b.proxyDirty) continue;
    b.proxyDirty = false;
    UpdateMass(b);
    // Removing and adding the proxy makes the broadphase ask the filter anew about every
    // neighbour.
    world->refreshBroadphaseProxy(b.rb.get());
    for (uint32_t cs : b.colliders)
      if (colliders[cs].trigger) world->refreshBroadphaseProxy(colliders[cs].trigger.get());
  }
  dirtyBodies.clear();
  if (solverDirty) {
    solverDirty = false;
    world->getSolverInfo().m_numIterations = SolverIterations();
  }
}

// A body's iterations are per Step, as a fixed-step engine without internal steps counts them;
// the internal steps share them out, each also correcting what the last one left.
int PhysicsWorld::Impl::SolverIterations() const {
  // Each body's count is divided by the internal steps, rounding up, and the largest result wins:
  // with three internal steps 20 becomes 7, while 6 becomes 2 and yields to a minimum of 6.
  int n = settings.minSolverIterations;
  for (const BodyRec& b : bodies)
    if (b.alive && b.type == BodyType::Dynamic) n = std::max(n, (b.solverIterations + settings.subSteps - 1) / settings.subSteps);
  return std::max(1, n);
}

// Switches a body between static, kinematic and dynamic, and also adds a new body to the world for
// the first time. Joints and colliders stay attached.
void PhysicsWorld::Impl::ApplyType(BodyRec& b, BodyType type) {
  btRigidBody& rb = *b.rb;
  const bool inWorld = rb.isInWorld();
  // Bullet sorts bodies into its lists when they are added, going by their flags and mass, so the
  // body is taken out for the change and put back.
  if (inWorld) world->removeRigidBody(&rb);
  b.type = type;
  const int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  // A dynamic body's frame sits at its centre of mass, any other's at its node or only child. Each
  // branch moves the frame to fit the new type.
  if (type == BodyType::Dynamic) {
    rb.setCollisionFlags(flags);
    b.massDirty = true;
    UpdateMass(b);
  } else {
    CentreOnOnlyChild(b);
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.updateInertiaTensor();
    rb.setCollisionFlags(flags | (type == BodyType::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                            : btCollisionObject::CF_KINEMATIC_OBJECT));
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    b.massDirty = false;
  }
  // All group and mask bits are set, which leaves the decision to PairFilter.
  world->addRigidBody(&rb, -1, -1);
  // A kinematic body is kept from falling asleep, since it is moved from outside and not by
  // forces.
  if (type == BodyType::Kinematic) rb.forceActivationState(DISABLE_DEACTIVATION);
  else if (type == BodyType::Dynamic) rb.forceActivationState(b.canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  rb.setDeactivationTime(0);
  ApplyGravityFlag(b);
  ApplyFactors(b);
  const uint32_t slot = static_cast<uint32_t>(&b - bodies.data());
  // Only kinematic bodies have moves spread over a Step; one that stops being kinematic loses its
  // pending move.
  if (b.moving && type != BodyType::Kinematic) {
    b.moving = false;
    EraseValue(kinematicMoves, slot);
  }
  for (uint32_t cs : b.colliders) {
    ColliderRec& c = colliders[cs];
    if (!c.trigger) continue;
    // A trigger object is never dynamic. On a body that can move it counts as kinematic and
    // BeforeSubStep carries it along; on a static body it stays put and asleep.
    const int tflags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                       (type == BodyType::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                 : btCollisionObject::CF_KINEMATIC_OBJECT);
    c.trigger->setCollisionFlags(tflags);
    // Taken out first, so a trigger that was already in the list is not entered twice.
    EraseValue(movingTriggers, cs);
    if (type != BodyType::Static) movingTriggers.push_back(cs);
    c.trigger->forceActivationState(type == BodyType::Static ? ISLAND_SLEEPING : ACTIVE_TAG);
  }
  MarkProxyDirty(b);
  solverDirty = true;
}

// Pairs are stored as packed handles, and one goes if the collider is on either side of it. Both
// lists from the earlier step are cleaned, so neither keeps a handle that is about to die.
void PhysicsWorld::Impl::ForgetPairsOf(ColliderId id) {
  const uint64_t key = Pack(id);
  auto involves = [key](const PairKey& p) { return p.a == key || p.b == key; };
  touchingBefore.erase(std::remove_if(touchingBefore.begin(), touchingBefore.end(), involves), touchingBefore.end());
  overlappingBefore.erase(std::remove_if(overlappingBefore.begin(), overlappingBefore.end(), involves),
                          overlappingBefore.end());
}

// Order matters here: the pairs go while the slot still has the handle's generation, the shape
// leaves Bullet before its record is reset, and the layers are summed up once the slot is off the
// body's list.
void PhysicsWorld::Impl::DestroyColliderSlot(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  BodyRec& b = bodies[c.body];
  ForgetPairsOf(ColliderHandle(slot));
  if (c.trigger) {
    world->removeCollisionObject(c.trigger.get());
    EraseValue(movingTriggers, slot);
  } else {
    b.compound->removeChildShape(c.built.shape.get());
    // CreateCollider lets a mesh or height field be the only solid collider of its body, so with
    // this one gone none is left.
    if (c.built.concave) b.hasConcave = false;
    ChildrenChanged(b);
    b.massDirty = b.type == BodyType::Dynamic;
    // The pairs' child algorithms know the old children: drop them now.
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b.rb->getBroadphaseHandle(), dispatcher.get());
    UpdateAabb(b.rb.get());
    Wake(b);
  }
  EraseValue(b.colliders, slot);
  RefreshLayers(b);
  MarkProxyDirty(b);
  ReleaseSlot(colliders, freeColliders, slot);
}

// Makes the constraint that the settings call for, in place of any the joint had. The frames are
// kept, so a rebuilt hinge still measures its angle from the pose at creation.
void PhysicsWorld::Impl::BuildJoint(JointRec& j) {
  if (j.constraint) world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  // Bullet's fixed body stands in for the world on a side without a body.
  btRigidBody& ra = j.a == kNoSlot ? btTypedConstraint::getFixedBody() : *bodies[j.a].rb;
  btRigidBody& rbB = j.b == kNoSlot ? btTypedConstraint::getFixedBody() : *bodies[j.b].rb;
  const HingeSettings& s = j.settings;
  if (s.suspension) {
    // Frames: x the axle, y the travel axis. The linear offset is measured in a's frame, which
    // does not spin with the wheel, so the travel stays along the hull's axis.
    j.kind = JointKind::Wheel;
    auto c = std::make_unique<physics_detail::WheelConstraint>(ra, rbB, j.frameA, j.frameB);
    c->setTravelLimits(s.minTravel, s.maxTravel);
    j.constraint = std::move(c);
    // Called whatever useSpring says, because a wheel's spring comes from the travel settings.
    ApplySpring(j);
  } else if (!s.useSpring && !s.useLimits) {
    j.kind = JointKind::Axle;
    // A hinge that turns freely needs neither limits nor a motor, so Bullet's plain hinge serves,
    // with its axis moved to z.
    j.constraint = std::make_unique<btHingeConstraint>(ra, rbB, j.frameA * XToZ(), j.frameB * XToZ(), false);
  } else {
    j.kind = JointKind::Spring6Dof;
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(ra, rbB, j.frameA, j.frameB, RO_XYZ);
    // Equal lower and upper limits lock an axis, so the anchor cannot drift apart in any
    // direction.
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    // Bullet measures this constraint's angles the other way round: limits and target negate.
    if (s.useLimits) {
      // Negating swaps the ends as well: limits of -30 to 60 degrees become -60 to 30.
      c->setAngularLowerLimit(btVector3(-s.maxAngle * kDegToRad, 0, 0));
      c->setAngularUpperLimit(btVector3(-s.minAngle * kDegToRad, 0, 0));
    } else {
      c->setAngularLowerLimit(btVector3(1, 0, 0));  // lower above upper: free about x
      c->setAngularUpperLimit(btVector3(-1, 0, 0));
    }
    j.constraint = std::move(c);
    if (s.useSpring) ApplySpring(j);
  }
  // The second argument tells Bullet to skip collisions between the two linked bodies, so it is
  // the opposite of the setting.
  world->addConstraint(j.constraint.get(), !s.enableCollision);
}

// The stiffest hinge spring allowed is the inertia felt between the two bodies divided by the
// internal step squared. Two inertias of 2 act together as 1; at 0.025 s in three internal steps h
// is 1/120 s, and the cap is 14400 N·m per radian.
btScalar PhysicsWorld::Impl::SpringCap(const JointRec& j) const {
  const btTransform frame = (j.b == kNoSlot ? btTransform::getIdentity() : bodies[j.b].rb->getWorldTransform()) * j.frameB;
  const btVector3 anchor = frame.getOrigin();
  const btVector3 axis = frame.getBasis().getColumn(0);
  // Inertia about the hinge axis through the anchor; 0 for what does not move.
  auto inertia = [&](uint32_t slot) -> btScalar {
    if (slot == kNoSlot || bodies[slot].type != BodyType::Dynamic) return 0;
    const btRigidBody& rb = *bodies[slot].rb;
    // The local inertia is a diagonal in the body's principal axes, so the hinge axis is turned
    // into them first.
    const btVector3 local = rb.getWorldTransform().getBasis().transpose() * axis;
    const btVector3 principal = rb.getLocalInertia();
    const btVector3 r = rb.getCenterOfMassPosition() - anchor;
    const btVector3 across = r - axis * r.dot(axis);
    // The principal inertias are weighted by the squared parts of the axis. The last term accounts
    // for a centre of mass away from the axis: mass times its squared distance from it.
    return local.x() * local.x() * principal.x() + local.y() * local.y() * principal.y() +
           local.z() * local.z() * principal.z() + bodies[slot].mass * across.length2();
  };
  const btScalar ia = inertia(j.a), ib = inertia(j.b);
  // With one dynamic body its inertia counts alone, as the other side does not give way. With
  // none, m is 0 and the spring has no cap.
  const btScalar m = ia > 0 && ib > 0 ? ia * ib / (ia + ib) : std::max(ia, ib);
  const btScalar h = settings.fixedStep / static_cast<btScalar>(settings.subSteps);
  return m > 0 ? m / (h * h) : std::numeric_limits<btScalar>::infinity();
}

// The same limit for a wheel's travel, with masses instead of inertias: a hull of 900 kg and a
// wheel of 100 kg act together as 90 kg, which at h = 1/120 s allows 1296000 N per metre.
btScalar PhysicsWorld::Impl::TravelSpringCap(const JointRec& j) const {
  auto mass = [&](uint32_t slot) -> btScalar {
    return slot == kNoSlot || bodies[slot].type != BodyType::Dynamic ? 0 : bodies[slot].mass;
  };
  const btScalar ma = mass(j.a), mb = mass(j.b);
  const btScalar m = ma > 0 && mb > 0 ? ma * mb / (ma + mb) : std::max(ma, mb);
  const btScalar h = settings.fixedStep / static_cast<btScalar>(settings.subSteps);
  return m > 0 ? m / (h * h) : std::numeric_limits<btScalar>::infinity();
}

// Sends spring, damper and target to the live constraint. The cap limits only the value handed
// over; the settings keep what was asked for, so a later rebuild judges it afresh against the
// bodies as they then are.
void PhysicsWorld::Impl::ApplySpring(JointRec& j) {
  const HingeSettings& s = j.settings;
  if (j.kind == JointKind::Wheel) {
    // Explicit like the angular spring: held to what the two masses allow for one internal step.
    btScalar spring = s.travelSpring;
    const btScalar cap = TravelSpringCap(j);
    if (spring > cap) {
      log::Warning("PhysicsWorld: a wheel travel spring of {} N/m is too stiff for its bodies at a {} s internal "
                   "step; using {}",
                   s.travelSpring, settings.fixedStep / static_cast<float>(settings.subSteps), cap);
      spring = cap;
    }
    static_cast<physics_detail::WheelConstraint*>(j.constraint.get())->setSpring(spring, s.travelDamper, s.targetTravel);
    return;
  }
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
  // The spring acts explicitly on each internal step: one much stiffer than the inertia it turns
  // allows for that step would gain energy every step, so it is held to the most that is stable.
  btScalar spring = s.spring;
  const btScalar cap = SpringCap(j);
  if (spring > cap) {
    log::Warning("PhysicsWorld: a hinge spring of {} N·m/rad is too stiff for its bodies at a {} s internal step; "
                 "using {}",
                 s.spring, settings.fixedStep / static_cast<float>(settings.subSteps), cap);
    spring = cap;
  }
  // Axes 0 to 2 of this constraint are linear and 3 to 5 angular, so 3 is the turn about x, the
  // hinge axis.
  c->enableSpring(3, true);
  c->setStiffness(3, spring, false);
  c->setDamping(3, s.damper, false);
  // A target of 30 degrees is passed on as about -0.524 rad.
  c->setEquilibriumPoint(3, -s.targetAngle * kDegToRad);
}

// Both bodies get their pairs made afresh, since the joint may have kept them from colliding with
// each other.
void PhysicsWorld::Impl::DestroyJointSlot(uint32_t slot) {
  JointRec& j = joints[slot];
  if (j.constraint) world->removeConstraint(j.constraint.get());
  for (uint32_t bs : {j.a, j.b})
    if (bs != kNoSlot) {
      // DestroyBody loops until its body's joint list is empty and relies on this line to shorten
      // it.
      EraseValue(bodies[bs].joints, slot);
      if (bodies[bs].alive) MarkProxyDirty(bodies[bs]);
    }
  ReleaseSlot(joints, freeJoints, slot);
}

// Finds the collider behind a Bullet object and the child index reported in a contact; kNoSlot if
// the object is not one of this world's or the index fits no child.
uint32_t PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int index) const {
  if (!o || o->getUserPointer() != this) return kNoSlot;
  // Trigger objects hold their collider's slot plus one here, while bodies hold 0 and go on to
  // look among their children.
  if (const int t = o->getUserIndex2()) return static_cast<uint32_t>(t - 1);
  const btCompoundShape& compound = *bodies[static_cast<size_t>(o->getUserIndex())].compound;
  const int n = compound.getNumChildShapes();
  // A concave child reports its triangle instead of its child index; it is always alone.
  const int i = n == 1 ? 0 : index;
  if (i < 0 || i >= n) return kNoSlot;
  return static_cast<uint32_t>(compound.getChildShape(i)->getUserIndex() - 1);
}

// Decides whether two objects may form a pair at all. Bodies go by the combined layers of their
// solid colliders, triggers by their own layer.
bool PhysicsWorld::Impl::ObjectsMayCollide(const btCollisionObject* o0, const btCollisionObject* o1) const {
  if (o0->getUserPointer() != this || o1->getUserPointer() != this) return true;
  const int b0 = o0->getUserIndex(), b1 = o1->getUserIndex();
  // A trigger carries its body's slot too, so this keeps it from pairing with the body it sits on
  // or with that body's other triggers.
  if (b0 == b1) return false;
  const BodyRec& B0 = bodies[static_cast<size_t>(b0)];
  const BodyRec& B1 = bodies[static_cast<size_t>(b1)];
  const int t0 = o0->getUserIndex2(), t1 = o1->getUserIndex2();
  LayerMask layers0 = B0.solidLayers, collides0 = B0.solidCollides, layers1 = B1.solidLayers;
  if (t0) {
    const int layer = colliders[static_cast<size_t>(t0 - 1)].layer;
    layers0 = LayerBit(layer);
    collides0 = matrix.CollisionMask(layer);
  }
  if (t1) layers1 = LayerBit(colliders[static_cast<size_t>(t1 - 1)].layer);
  // A body without solid colliders has no layers. The first test catches that on the second side
  // and the second test on the first, so such a body pairs with nothing.
  if (!(collides0 & layers1) || !layers0) return false;
  // Two solid bodies need at least one that can be pushed; a kinematic body against a static one
  // gives no pair.
  if (!t0 && !t1) return B0.type == BodyType::Dynamic || B1.type == BodyType::Dynamic;
  // A trigger also notices kinematic bodies, so here it is enough that one of the two is not
  // static.
  return B0.type != BodyType::Static || B1.type != BodyType::Static;
}

// Prepares the poses for one internal step. Kinematic bodies are placed first, because the
// triggers on them are placed from the body's new pose.
void PhysicsWorld::Impl::BeforeSubStep(int index, int count, btScalar h) {
  // The share of the way reached at the end of this internal step: 1/3, 2/3 and 1 with three of
  // them.
  const btScalar t = static_cast<btScalar>(index + 1) / static_cast<btScalar>(count);
  for (uint32_t slot : kinematicMoves) {
    BodyRec& b = bodies[slot];
    btTransform pose;
    pose.setOrigin(b.moveFrom.getOrigin().lerp(b.moveTo.getOrigin(), t));
    pose.setRotation(b.moveFrom.getRotation().slerp(b.moveTo.getRotation(), t));
    // One velocity, worked out over the whole Step, holds for all internal steps, so contacts feel
    // an even motion.
    if (index == 0) {
      btVector3 lin, ang;
      btTransformUtil::calculateVelocity(b.moveFrom, b.moveTo, h * static_cast<btScalar>(count), lin, ang);
      b.rb->setLinearVelocity(lin);
      b.rb->setAngularVelocity(ang);
    }
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    b.rb->setWorldTransform(pose);
  }
  // The cap holds while contacts and joints are solved too, not only when bodies move.
  LimitVelocities(h, false);
  for (uint32_t slot : movingTriggers) {
    ColliderRec& c = colliders[slot];
    const BodyRec& b = bodies[c.body];
    c.trigger->setWorldTransform(b.rb->getWorldTransform() * b.principalInv * c.nodeLocal);
    // The trigger sleeps and wakes with its body; the state is forced only when it differs.
    const int want = b.rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
    if (c.trigger->getActivationState() != want) c.trigger->forceActivationState(want);
  }
}

// Stretches the boxes of objects that are moved by hand, for which Bullet's own widening does not
// do. The box takes in the present pose and the one at the end of the Step: 0 to 1 now and 4 to 5
// at the end make 0 to 5.
void PhysicsWorld::Impl::SweepMovingBoxes(btScalar step) {
  auto sweep = [&](btCollisionObject& o, const btTransform& end) {
    if (!o.getBroadphaseHandle()) return;
    btVector3 lo, hi, endLo, endHi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    o.getCollisionShape()->getAabb(end, endLo, endHi);
    lo.setMin(endLo);
    hi.setMax(endHi);
    world->getBroadphase()->setAabb(o.getBroadphaseHandle(), lo, hi, dispatcher.get());
  };
  for (uint32_t slot : kinematicMoves) sweep(*bodies[slot].rb, bodies[slot].moveTo);
  for (uint32_t slot : movingTriggers) {
    ColliderRec& c = colliders[slot];
    const BodyRec& b = bodies[c.body];
    // A body under way ends at its target and one that is not moving stays where it is; for a
    // dynamic body Bullet predicts the end from its velocity.
    btTransform end = b.moving ? b.moveTo : b.rb->getWorldTransform();
    if (!b.moving && b.type == BodyType::Dynamic) b.rb->predictIntegratedTransform(step, end);
    sweep(*c.trigger, end * b.principalInv * c.nodeLocal);
  }
}

// Applies frozen axes and the turn rate cap to all awake dynamic bodies, and drag only when asked.
// BeforeSubStep calls it without drag and integrateTransforms with it, so drag counts once per
// internal step.
void PhysicsWorld::Impl::LimitVelocities(btScalar h, bool applyDrag) {
  const auto& list = world->getNonStaticRigidBodies();
  for (int i = 0; i < list.size(); ++i) {
    btRigidBody* rb = list[i];
    if (!rb->isActive() || rb->isStaticOrKinematicObject()) continue;
    const BodyRec& b = bodies[static_cast<size_t>(rb->getUserIndex())];
    btVector3 v = rb->getLinearVelocity();
    btVector3 w = rb->getAngularVelocity();
    if (applyDrag) {
      // Dividing keeps the speed from changing sign however large the drag: a drag of 2 at h =
      // 1/120 s leaves about 98.4 % of it. Infinite angular drag is handled apart and stops the
      // turning outright.
      if (b.drag > 0) v *= 1 / (1 + h * b.drag);
      if (std::isinf(b.angularDrag)) w.setZero();
      else if (b.angularDrag > 0) w *= 1 / (1 + h * b.angularDrag);
    }
    v *= rb->getLinearFactor();
    w *= rb->getAngularFactor();
    const btScalar cap = b.maxAngularVelocity;
    const btScalar w2 = w.length2();
    // Scales the whole vector and so keeps the axis: 14 rad/s under a cap of 7 is halved. A cap of
    // 0 stops the turning without a division, and an infinite cap is never exceeded.
    if (w2 > cap * cap) w *= cap > 0 ? cap / std::sqrt(w2) : 0;
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(w);
  }
}

// ------------------------------------------------------------------------------------------------
// PhysicsWorld: stepping and layers

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Changes made since the last Step are flushed before anything moves, so masses, pairs and the
// iteration count are right from the first internal step on.
void PhysicsWorld::Step() {
  Impl& w = *impl_;
  w.FlushChanges();
  // Kinematic bodies that moved last step and are not moved again stand still.
  const auto& list = w.world->getNonStaticRigidBodies();
  for (int i = 0; i < list.size(); ++i) {
    btRigidBody* rb = list[i];
    BodyRec& b = w.bodies[static_cast<size_t>(rb->getUserIndex())];
    if (rb->isKinematicObject() && !b.moving) {
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    // The speeds at the start are kept because the solver changes them during the Step.
    b.stepStartVelocity = rb->getLinearVelocity();
    b.stepStartAngularVelocity = rb->getAngularVelocity();
  }
  w.world->StepFixed(w.settings.fixedStep, w.settings.subSteps);
  for (uint32_t slot : w.kinematicMoves) {
    BodyRec& b = w.bodies[slot];
    b.moving = false;
    // Writes the exact target, free of the rounding of the blended poses. With both poses equal
    // and the list cleared, the body rests there until the next MoveKinematic.
    b.rb->setWorldTransform(b.moveTo);
    b.rb->setInterpolationWorldTransform(b.moveTo);
  }
  w.kinematicMoves.clear();
  // Queries after the step see where bodies ended, not where the last internal step began.
  w.world->updateAabbs();
  w.BuildContactEvents();
  ++w.steps;
}

float PhysicsWorld::fixedStep() const { return impl_->settings.fixedStep; }
void PhysicsWorld::SetFixedStep(float seconds) {
  if (!(seconds > 0) || !Finite(seconds)) {
    log::Error("PhysicsWorld::SetFixedStep: step must be > 0 (got {})", seconds);
    return;
  }
  impl_->settings.fixedStep = seconds;
}
int PhysicsWorld::subSteps() const { return impl_->settings.subSteps; }
void PhysicsWorld::SetSubSteps(int count) {
  if (count < 1 || count > 64) {
    log::Error("PhysicsWorld::SetSubSteps: count must lie in 1..64 (got {})", count);
    return;
  }
  impl_->settings.subSteps = count;
  // The iteration count is divided by the number of internal steps, so it has to be worked out
  // anew.
  impl_->solverDirty = true;
}
Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }
void PhysicsWorld::SetGravity(const Vector3& acceleration) {
  if (!Finite(acceleration)) {
    log::Error("PhysicsWorld::SetGravity: gravity is not finite");
    return;
  }
  impl_->settings.gravity = acceleration;
  impl_->world->setGravity(ToBt(acceleration));
  // Bullet passes new gravity on to active bodies only, so sleeping ones get theirs here.
  for (BodyRec& b : impl_->bodies)
    if (b.alive) impl_->ApplyGravityFlag(b);
}
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!LayerMatrix::ValidLayer(a) || !LayerMatrix::ValidLayer(b)) {
    log::Error("PhysicsWorld::IgnoreLayerCollision: layers must lie in 0..31 (got {} and {})", a, b);
    return;
  }
  // Changing the matrix makes every body's pairs afresh at the next Step; a call that changes
  // nothing avoids that.
  if (impl_->matrix.Ignores(a, b) == ignore) return;
  impl_->matrix.SetIgnore(a, b, ignore);
  impl_->allProxiesDirty = true;
  for (BodyRec& body : impl_->bodies)
    if (body.alive) impl_->RefreshLayers(body);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return impl_->matrix.Ignores(a, b); }
const LayerMatrix& PhysicsWorld::layerMatrix() const { return impl_->matrix; }

// ------------------------------------------------------------------------------------------------
// Bodies

BodyId PhysicsWorld::CreateBody(const BodySettings& s) {
  Impl& w = *impl_;
  Quaternion rotation;
  // The checks run until the first that fails, and rotation is filled in by one of them; it may be
  // used only because bad is still null afterwards. angularDrag and maxAngularVelocity may be
  // infinite, but not NaN.
  const char* bad = nullptr;
  if (!Finite(s.position)) bad = "position is not finite";
  else if (!NormalizeRotation(s.rotation, rotation)) bad = "rotation is not a usable quaternion";
  else if (!(s.mass > 0) || !Finite(s.mass)) bad = "mass must be > 0";
  else if (!(s.drag >= 0) || !Finite(s.drag)) bad = "drag must be >= 0";
  else if (!(s.angularDrag >= 0)) bad = "angularDrag must be >= 0";
  else if (!(s.maxAngularVelocity >= 0)) bad = "maxAngularVelocity must be >= 0";
  else if (s.solverIterations < 1 || s.solverIterations > 255) bad = "solverIterations must lie in 1..255";
  else if (s.constraints & ~static_cast<uint32_t>(kFreezeAll)) bad = "constraints has unknown bits";
  else if (!Finite(s.velocity) || !Finite(s.angularVelocity)) bad = "velocity is not finite";
  if (bad) {
    log::Error("PhysicsWorld::CreateBody{}: {} (mass {}, drag {}, angularDrag {}, maxAngularVelocity {})",
               Context(s.name), bad, s.mass, s.drag, s.angularDrag, s.maxAngularVelocity);
    return {};
  }
  const uint32_t slot = TakeSlot(w.bodies, w.freeBodies);
  BodyRec& b = w.bodies[slot];
  b.mass = s.mass;
  b.drag = s.drag;
  b.angularDrag = s.angularDrag;
  b.maxAngularVelocity = s.maxAngularVelocity;
  b.useGravity = s.useGravity;
  b.constraints = s.constraints;
  b.solverIterations = s.solverIterations;
  b.canSleep = s.canSleep;
  b.userData = s.userData;
  b.compound = std::make_unique<btCompoundShape>(true, 0);
  // Mass 0 is only a start; ApplyType sets the real mass according to the type.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = ToBt(s.position, rotation);
  info.m_linearSleepingThreshold = kSleepLinear;
  info.m_angularSleepingThreshold = kSleepAngular;
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserPointer(&w);
  b.rb->setUserIndex(static_cast<int>(slot));
  // 0 marks the object as a body, since triggers keep their collider's slot plus one here.
  b.rb->setUserIndex2(0);
  // Bullet calls ContactAdded only for pairs in which an object has this flag. Without it the
  // colliders' own friction and the height field correction would not apply.
  b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // No gyroscopic torque: a spinning wheel does not precess when its hull turns.
  b.rb->setFlags(b.rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  w.ApplyType(b, s.type);
  // Set after ApplyType, which works out the factors for frozen axes that the starting velocities
  // are multiplied by.
  if (s.type == BodyType::Dynamic) {
    b.rb->setLinearVelocity(ToBt(s.velocity) * b.rb->getLinearFactor());
    b.rb->setAngularVelocity(ToBt(s.angularVelocity) * b.rb->getAngularFactor());
  }
  ++w.liveBodies;
  return w.BodyHandle(slot);
}

// Joints go first because their constraints refer to the body, then the triggers and the body
// leave the world, and only then are the slots released. Releasing frees the shapes, which Bullet
// must no longer use by then.
void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& w = *impl_;
  BodyRec* b = w.Body(id, "DestroyBody");
  if (!b) return;
  while (!b->joints.empty()) w.DestroyJointSlot(b->joints.back());
  // Colliders go without touching the compound piece by piece: the whole body leaves.
  for (uint32_t cs : b->colliders) {
    ColliderRec& c = w.colliders[cs];
    w.ForgetPairsOf(w.ColliderHandle(cs));
    if (c.trigger) {
      w.world->removeCollisionObject(c.trigger.get());
      EraseValue(w.movingTriggers, cs);
    }
  }
  w.world->removeRigidBody(b->rb.get());
  for (uint32_t cs : b->colliders) ReleaseSlot(w.colliders, w.freeColliders, cs);
  EraseValue(w.kinematicMoves, id.index);
  ReleaseSlot(w.bodies, w.freeBodies, id.index);
  --w.liveBodies;
  // This body may have been the one with the most solver iterations.
  w.solverDirty = true;
}

// The same test as Impl::Body, but silent, so it can be used to probe a handle that may be stale.
bool PhysicsWorld::IsValid(BodyId id) const {
  return id.generation != 0 && id.index < impl_->bodies.size() && impl_->bodies[id.index].alive &&
         impl_->bodies[id.index].generation == id.generation;
}
size_t PhysicsWorld::bodyCount() const { return impl_->liveBodies; }
// Counts trigger objects as well as bodies, so it can be larger than bodyCount.
size_t PhysicsWorld::collisionObjectCount() const { return size_t(impl_->world->getNumCollisionObjects()); }
size_t PhysicsWorld::constraintCount() const { return size_t(impl_->world->getNumConstraints()); }

BodyType PhysicsWorld::type(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "type");
  return b ? b->type : BodyType::Static;
}
void PhysicsWorld::SetType(BodyId id, BodyType type) {
  BodyRec* b = impl_->Body(id, "SetType");
  if (!b || b->type == type) return;
  // CreateCollider refuses a mesh or height field on a dynamic body; this closes the other way to
  // the same state.
  if (type == BodyType::Dynamic && b->hasConcave) {
    log::Error("PhysicsWorld::SetType: a body with a triangle mesh or height field cannot be dynamic");
    return;
  }
  impl_->ApplyType(*b, type);
}

Vector3 PhysicsWorld::position(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "position");
  // The node's pose, not that of the centre of mass Bullet works with; the two differ as soon as
  // the colliders lie off centre.
  return b ? FromBt(impl_->NodeTransform(*b).getOrigin()) : Vector3(0.0f);
}
Quaternion PhysicsWorld::rotation(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "rotation");
  return b ? FromBt(impl_->NodeTransform(*b).getRotation()) : kIdentity;
}
void PhysicsWorld::GetPose(BodyId id, Vector3& outPosition, Quaternion& outRotation) const {
  const BodyRec* b = impl_->Body(id, "GetPose");
  if (!b) {
    outPosition = Vector3(0.0f);
    outRotation = kIdentity;
    return;
  }
  const btTransform node = impl_->NodeTransform(*b);
  outPosition = FromBt(node.getOrigin());
  outRotation = FromBt(node.getRotation());
}
// Puts the body there at once instead of moving it through the Step. A dynamic body keeps its
// velocity and is woken.
void PhysicsWorld::SetPose(BodyId id, const Vector3& position, const Quaternion& rotation) {
  BodyRec* b = impl_->Body(id, "SetPose");
  Quaternion q;
  if (!b) return;
  if (!Finite(position) || !NormalizeRotation(rotation, q)) {
    log::Error("PhysicsWorld::SetPose: position or rotation is not finite");
    return;
  }
  impl_->SetNodeTransform(*b, ToBt(position, q), true);
}
// For a kinematic body the pose is a target that the next Step reaches evenly over its internal
// steps, pushing what is in the way. Other types are placed at once, as by SetPose.
void PhysicsWorld::MoveKinematic(BodyId id, const Vector3& position, const Quaternion& rotation) {
  Impl& w = *impl_;
  BodyRec* b = w.Body(id, "MoveKinematic");
  Quaternion q;
  if (!b) return;
  if (!Finite(position) || !NormalizeRotation(rotation, q)) {
    log::Error("PhysicsWorld::MoveKinematic: position or rotation is not finite");
    return;
  }
  if (b->type != BodyType::Kinematic) {
    w.SetNodeTransform(*b, ToBt(position, q), true);
    return;
  }
  // Listed once; a second call before the Step just replaces the target.
  if (!b->moving) {
    b->moving = true;
    w.kinematicMoves.push_back(id.index);
  }
  b->moveFrom = b->rb->getWorldTransform();
  // Stored as a centre of mass pose, the form BeforeSubStep blends and ShiftPrincipal keeps up to
  // date.
  b->moveTo = ToBt(position, q) * b->principal;
}

Vector3 PhysicsWorld::velocity(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "velocity");
  return b ? FromBt(b->rb->getLinearVelocity()) : Vector3(0.0f);
}
void PhysicsWorld::SetVelocity(BodyId id, const Vector3& v) {
  BodyRec* b = impl_->Body(id, "SetVelocity");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(v)) {
    log::Error("PhysicsWorld::SetVelocity: velocity is not finite");
    return;
  }
  // Speed along frozen axes is dropped here already, so reading the velocity back shows what the
  // body will really do.
  b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
  impl_->Wake(*b);
}
Vector3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "angularVelocity");
  return b ? FromBt(b->rb->getAngularVelocity()) : Vector3(0.0f);
}
void PhysicsWorld::SetAngularVelocity(BodyId id, const Vector3& v) {
  BodyRec* b = impl_->Body(id, "SetAngularVelocity");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(v)) {
    log::Error("PhysicsWorld::SetAngularVelocity: angular velocity is not finite");
    return;
  }
  btVector3 w = ToBt(v) * b->rb->getAngularFactor();
  const btScalar cap = b->maxAngularVelocity;
  // The same cap as in LimitVelocities, applied at once: (0, 21, 0) under a cap of 7 becomes (0,
  // 7, 0).
  if (w.length2() > cap * cap) w *= cap > 0 ? cap / w.length() : 0;
  b->rb->setAngularVelocity(w);
  impl_->Wake(*b);
}
Vector3 PhysicsWorld::pointVelocity(BodyId id, const Vector3& worldPoint) const {
  const BodyRec* b = impl_->Body(id, "pointVelocity");
  if (!b) return Vector3(0.0f);
  // A collider change may still be waiting, and the offset below is measured from the centre of
  // mass. The update brings derived values up to date, which is why a const query may make it.
  impl_->UpdateMass(const_cast<BodyRec&>(*b));
  return FromBt(b->rb->getVelocityInLocalPoint(ToBt(worldPoint) - b->rb->getCenterOfMassPosition()));
}
Vector3 PhysicsWorld::worldCenterOfMass(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "worldCenterOfMass");
  if (!b) return Vector3(0.0f);
  impl_->UpdateMass(const_cast<BodyRec&>(*b));
  return FromBt(b->rb->getCenterOfMassPosition());
}
float PhysicsWorld::mass(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "mass");
  return b ? b->mass : 0;
}
void PhysicsWorld::SetMass(BodyId id, float mass) {
  BodyRec* b = impl_->Body(id, "SetMass");
  if (!b) return;
  if (!(mass > 0) || !Finite(mass)) {
    log::Error("PhysicsWorld::SetMass: mass must be > 0 (got {})", mass);
    return;
  }
  b->mass = mass;
  // On a static or kinematic body the value is only stored; ApplyType uses it once the body
  // becomes dynamic.
  b->massDirty = b->type == BodyType::Dynamic;
  impl_->UpdateMass(*b);
}
float PhysicsWorld::drag(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "drag");
  return b ? b->drag : 0;
}
void PhysicsWorld::SetDrag(BodyId id, float drag) {
  BodyRec* b = impl_->Body(id, "SetDrag");
  if (!b) return;
  if (!(drag >= 0) || !Finite(drag)) {
    log::Error("PhysicsWorld::SetDrag: drag must be >= 0 (got {})", drag);
    return;
  }
  // Bullet is not told: LimitVelocities reads the record at each internal step.
  b->drag = drag;
}
float PhysicsWorld::angularDrag(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "angularDrag");
  return b ? b->angularDrag : 0;
}
void PhysicsWorld::SetAngularDrag(BodyId id, float angularDrag) {
  BodyRec* b = impl_->Body(id, "SetAngularDrag");
  if (!b) return;
  // Infinity passes on purpose, as it locks rotation.
  if (!(angularDrag >= 0)) {
    log::Error("PhysicsWorld::SetAngularDrag: angular drag must be >= 0 (got {})", angularDrag);
    return;
  }
  b->angularDrag = angularDrag;
  // Going to or from infinity changes the angular factor, not just the strength of the drag.
  impl_->ApplyFactors(*b);
}
float PhysicsWorld::maxAngularVelocity(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "maxAngularVelocity");
  return b ? b->maxAngularVelocity : 0;
}
void PhysicsWorld::SetMaxAngularVelocity(BodyId id, float radiansPerSecond) {
  BodyRec* b = impl_->Body(id, "SetMaxAngularVelocity");
  if (!b) return;
  if (!(radiansPerSecond >= 0)) {
    log::Error("PhysicsWorld::SetMaxAngularVelocity: limit must be >= 0 (got {})", radiansPerSecond);
    return;
  }
  b->maxAngularVelocity = radiansPerSecond;
}
bool PhysicsWorld::useGravity(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "useGravity");
  return b && b->useGravity;
}
void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
  BodyRec* b = impl_->Body(id, "SetUseGravity");
  if (!b) return;
  b->useGravity = useGravity;
  impl_->ApplyGravityFlag(*b);
  // A sleeping body would otherwise stay where it is when its gravity is switched on.
  impl_->Wake(*b);
}
uint32_t PhysicsWorld::constraints(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "constraints");
  return b ? b->constraints : 0;
}
void PhysicsWorld::SetConstraints(BodyId id, uint32_t constraints) {
  BodyRec* b = impl_->Body(id, "SetConstraints");
  if (!b) return;
  if (constraints & ~static_cast<uint32_t>(kFreezeAll)) {
    log::Error("PhysicsWorld::SetConstraints: unknown bits in {:#x}", constraints);
    return;
  }
  b->constraints = constraints;
  impl_->ApplyFactors(*b);
}
int PhysicsWorld::solverIterations(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "solverIterations");
  return b ? b->solverIterations : 0;
}
void PhysicsWorld::SetSolverIterations(BodyId id, int iterations) {
  BodyRec* b = impl_->Body(id, "SetSolverIterations");
  if (!b) return;
  if (iterations < 1 || iterations > 255) {
    log::Error("PhysicsWorld::SetSolverIterations: iterations must lie in 1..255 (got {})", iterations);
    return;
  }
  b->solverIterations = iterations;
  impl_->solverDirty = true;
}
bool PhysicsWorld::isSleeping(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "isSleeping");
  return b && b->type == BodyType::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::Sleep(BodyId id) {
  BodyRec* b = impl_->Body(id, "Sleep");
  if (!b || b->type != BodyType::Dynamic) return;
  // Cleared first, so that the body does not carry on at its old speed when something wakes it.
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->forceActivationState(ISLAND_SLEEPING);
}
void PhysicsWorld::WakeUp(BodyId id) {
  BodyRec* b = impl_->Body(id, "WakeUp");
  if (b) impl_->Wake(*b);
}
void* PhysicsWorld::userData(BodyId id) const {
  const BodyRec* b = impl_->Body(id, "userData");
  return b ? b->userData : nullptr;
}
void PhysicsWorld::SetUserData(BodyId id, void* userData) {
  if (BodyRec* b = impl_->Body(id, "SetUserData")) b->userData = userData;
}
// Lists solid colliders and triggers alike, in the order they were created.
std::vector<ColliderId> PhysicsWorld::colliders(BodyId id) const {
  std::vector<ColliderId> out;
  if (const BodyRec* b = impl_->Body(id, "colliders"))
    for (uint32_t cs : b->colliders) out.push_back(impl_->ColliderHandle(cs));
  return out;
}

// Forces --------------------------------------------------------------------------------------

namespace {
// The world inertia tensor times v (turns an angular acceleration into a torque).
btVector3 WorldInertiaTimes(const btRigidBody& rb, const btVector3& v) {
  // Turns v into the body's principal axes, where inertia is one number per axis, multiplies, and
  // turns the result back into world axes.
  const btMatrix3x3& r = rb.getWorldTransform().getBasis();
  return r * (rb.getLocalInertia() * (r.transpose() * v));
}
}  // namespace

// Bodies that are not dynamic ignore the call without an error. A force through the centre of mass
// turns nothing, so unlike AddTorque this need not bring a pending inertia up to date first.
void PhysicsWorld::AddForce(BodyId id, const Vector3& force, ForceMode mode) {
  BodyRec* b = impl_->Body(id, "AddForce");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(force)) {
    log::Error("PhysicsWorld::AddForce: force is not finite");
    return;
  }
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->rb->applyCentralForce(f); break;
    // The modes named after motion are multiplied by the mass, which Bullet divides by again: 2
    // m/s² on 1000 kg is passed on as 2000 N.
    case ForceMode::Acceleration: b->rb->applyCentralForce(f * b->mass); break;
    case ForceMode::Impulse: b->rb->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->rb->applyCentralImpulse(f * b->mass); break;
  }
  impl_->Wake(*b);
}

void PhysicsWorld::AddRelativeForce(BodyId id, const Vector3& force, ForceMode mode) {
  const BodyRec* b = impl_->Body(id, "AddRelativeForce");
  if (!b) return;
  // Uses the node's axes, as Bullet's own frame may be turned to the principal axes of inertia.
  // Only the basis is applied, because a force has a direction but no place.
  AddForce(id, FromBt(impl_->NodeTransform(*b).getBasis() * ToBt(force)), mode);
}

void PhysicsWorld::AddTorque(BodyId id, const Vector3& torque, ForceMode mode) {
  BodyRec* b = impl_->Body(id, "AddTorque");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(torque)) {
    log::Error("PhysicsWorld::AddTorque: torque is not finite");
    return;
  }
  // The cases below read the inertia tensor, which a recent collider change may have left out of
  // date.
  impl_->UpdateMass(*b);
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b->rb->applyTorque(t); break;
    case ForceMode::Acceleration: b->rb->applyTorque(WorldInertiaTimes(*b->rb, t)); break;
    case ForceMode::Impulse: b->rb->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->rb->applyTorqueImpulse(WorldInertiaTimes(*b->rb, t)); break;
  }
  impl_->Wake(*b);
}

void PhysicsWorld::AddRelativeTorque(BodyId id, const Vector3& torque, ForceMode mode) {
  const BodyRec* b = impl_->Body(id, "AddRelativeTorque");
  if (!b) return;
  AddTorque(id, FromBt(impl_->NodeTransform(*b).getBasis() * ToBt(torque)), mode);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  BodyRec* b = impl_->Body(id, "AddForceAtPosition");
  if (!b || b->type != BodyType::Dynamic) return;
  if (!Finite(force) || !Finite(worldPoint)) {
    log::Error("PhysicsWorld::AddForceAtPosition: force or point is not finite");
    return;
  }
  impl_->UpdateMass(*b);
  const btVector3 f = ToBt(force);
  // Bullet takes the lever arm from the centre of mass in world axes, hence the update before it.
  const btVector3 rel = ToBt(worldPoint) - b->rb->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->rb->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->rb->applyForce(f * b->mass, rel); break;
    case ForceMode::Impulse: b->rb->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b->rb->applyImpulse(f * b->mass, rel); break;
  }
  impl_->Wake(*b);
}

// ------------------------------------------------------------------------------------------------
// Colliders

ColliderId PhysicsWorld::CreateCollider(BodyId bodyId, const ColliderSettings& s) {
  Impl& w = *impl_;
  BodyRec* b = w.Body(bodyId, "CreateCollider");
  if (!b) return {};
  Quaternion localRotation;
  const char* bad = nullptr;
  if (!LayerMatrix::ValidLayer(s.layer)) bad = "layer must lie in 0..31";
  else if (!Finite(s.localPosition) || !NormalizeRotation(s.localRotation, localRotation))
    bad = "local pose is not finite";
  else if (!(s.friction >= 0) || !Finite(s.friction)) bad = "friction must be >= 0";
  else if (!(s.restitution >= 0) || !Finite(s.restitution)) bad = "restitution must be >= 0";
  if (bad) {
    log::Error("PhysicsWorld::CreateCollider{}: {} (layer {}, friction {}, restitution {})", Context(s.name), bad,
               s.layer, s.friction, s.restitution);
    return {};
  }
  std::string err;
  BuiltShape built = BuildShape(s.shape, s.scale, err);
  if (!built.shape) {
    log::Error("PhysicsWorld::CreateCollider{}: {}", Context(s.name), err);
    return {};
  }
  // A concave shape may be neither a trigger nor on a dynamic body, and must be alone among the
  // solid ones; ColliderOf and the hasConcave flag build on that. Triggers may sit beside it.
  if (built.concave) {
    if (s.isTrigger) bad = "a triangle mesh or height field cannot be a trigger";
    else if (b->type == BodyType::Dynamic) bad = "a triangle mesh or height field needs a static or kinematic body";
    else if (b->solidLayers != 0 || b->compound->getNumChildShapes() > 0)
      bad = "a triangle mesh or height field must be its body's only solid collider";
  } else if (!s.isTrigger && b->hasConcave) {
    bad = "the body holds a triangle mesh or height field, which must be its only solid collider";
  }
  if (bad) {
    log::Error("PhysicsWorld::CreateCollider{}: {}", Context(s.name), bad);
    return {};
  }
  const uint32_t slot = TakeSlot(w.colliders, w.freeColliders);
  ColliderRec& c = w.colliders[slot];
  c.body = bodyId.index;
  c.built = std::move(built);
  c.localPosition = s.localPosition;
  c.localRotation = localRotation;
  // The built shape may lie off the collider's own origin, so its offset is folded into the pose
  // used from here on; localPosition and localRotation keep what the caller gave.
  c.nodeLocal = ToBt(s.localPosition, localRotation) * c.built.offset;
  c.layer = s.layer;
  c.isTrigger = s.isTrigger;
  c.friction = s.friction;
  c.restitution = s.restitution;
  c.userData = s.userData;
  btCollisionShape* shape = c.built.shape.get();
  shape->setUserPointer(&w);
  // One is added so that 0 can stand for no collider; readers take it off again.
  shape->setUserIndex(static_cast<int>(slot) + 1);
  shape->setUserIndex2(s.layer);
  // As a separate object the trigger pushes nothing and stays out of the body's mass, which is
  // worked out from the compound's children only.
  if (s.isTrigger) {
    c.trigger = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.trigger;
    o.setCollisionShape(shape);
    o.setUserPointer(&w);
    o.setUserIndex(static_cast<int>(bodyId.index));
    o.setUserIndex2(static_cast<int>(slot) + 1);
    o.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                        (b->type == BodyType::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                     : btCollisionObject::CF_KINEMATIC_OBJECT));
    o.setWorldTransform(w.NodeTransform(*b) * c.nodeLocal);
    w.world->addCollisionObject(&o, -1, -1);
    o.forceActivationState(b->type == BodyType::Static ? ISLAND_SLEEPING : ACTIVE_TAG);
    if (b->type != BodyType::Static) w.movingTriggers.push_back(slot);
  } else {
    // Children are placed relative to Bullet's frame at the centre of mass, so the pose within the
    // node goes through principalInv.
    b->compound->addChildShape(b->principalInv * c.nodeLocal, shape);
    if (c.built.concave) b->hasConcave = true;
    w.ChildrenChanged(*b);
    b->massDirty = b->type == BodyType::Dynamic;
    // Algorithms cached for existing pairs still know the old set of children.
    w.broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b->rb->getBroadphaseHandle(), w.dispatcher.get());
    w.UpdateAabb(b->rb.get());
    w.Wake(*b);
  }
  b->colliders.push_back(slot);
  // Comes after the slot is on the body's list, since the layers are gathered from that list.
  w.RefreshLayers(*b);
  w.MarkProxyDirty(*b);
  return w.ColliderHandle(slot);
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
  if (impl_->Collider(id, "DestroyCollider")) impl_->DestroyColliderSlot(id.index);
}

bool PhysicsWorld::IsValid(ColliderId id) const {
  return id.generation != 0 && id.index < impl_->colliders.size() && impl_->colliders[id.index].alive &&
         impl_->colliders[id.index].generation == id.generation;
}
BodyId PhysicsWorld::body(ColliderId id) const {
  const ColliderRec* c = impl_->Collider(id, "body");
  return c ? impl_->BodyHandle(c->body) : BodyId{};
}
int PhysicsWorld::layer(ColliderId id) const {
  const ColliderRec* c = impl_->Collider(id, "layer");
  return c ? c->layer : 0;
}
void PhysicsWorld::SetLayer(ColliderId id, int layer) {
  Impl& w = *impl_;
  ColliderRec* c = w.Collider(id, "SetLayer");
  if (!c) return;
  if (!LayerMatrix::ValidLayer(layer)) {
    log::Error("PhysicsWorld::SetLayer: layer must lie in 0..31 (got {})", layer);
    return;
  }
  if (c->layer == layer) return;
  c->layer = layer;
  // The shape holds its own copy of the layer, which ChildPairAllowed reads; both must change
  // together.
  c->built.shape->setUserIndex2(layer);
  BodyRec& b = w.bodies[c->body];
  w.RefreshLayers(b);
  // Pairs are filtered when they are made, so the new layer needs them made again at the next
  // Step.
  w.MarkProxyDirty(b);
}
bool PhysicsWorld::isTrigger(ColliderId id) const {
  const ColliderRec* c = impl_->Collider(id, "isTrigger");
  return c && c->isTrigger;
}
// Moves a collider within its body. A trigger is simply placed anew; a solid one has its child
// transform changed, and with it the body's bounds and perhaps the shape the body uses.
void PhysicsWorld::SetLocalPose(ColliderId id, const Vector3& localPosition, const Quaternion& localRotation) {
  Impl& w = *impl_;
  ColliderRec* c = w.Collider(id, "SetLocalPose");
  Quaternion q;
  if (!c) return;
  if (!Finite(localPosition) || !NormalizeRotation(localRotation, q)) {
    log::Error("PhysicsWorld::SetLocalPose: local pose is not finite");
    return;
  }
  c->localPosition = localPosition;
  c->localRotation = q;
  c->nodeLocal = ToBt(localPosition, q) * c->built.offset;
  BodyRec& b = w.bodies[c->body];
  if (c->trigger) {
    w.UpdateTriggerObject(b, *c);
    return;
  }
  btCompoundShape& compound = *b.compound;
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    // Bullet's child indices change as children are removed, so the child is found by its shape
    // pointer.
    if (compound.getChildShape(i) != c->built.shape.get()) continue;
    compound.updateChildTransform(i, b.principalInv * c->nodeLocal, true);
    break;
  }
  w.ChildrenChanged(b);
  w.UpdateAabb(b.rb.get());
  w.Wake(b);
}
Vector3 PhysicsWorld::localPosition(ColliderId id) const {
  const ColliderRec* c = impl_->Collider(id, "localPosition");
  return c ? c->localPosition : Vector3(0.0f);
}
Quaternion PhysicsWorld::localRotation(ColliderId id) const {
  const ColliderRec* c = impl_->Collider(id, "localRotation");
  return c ? c->localRotation : kIdentity;
}
void* PhysicsWorld::userData(ColliderId id) const {
  const ColliderRec* c = impl_->Collider(id, "userData");
  return c ? c->userData : nullptr;
}
void PhysicsWorld::SetUserData(ColliderId id, void* userData) {
  if (ColliderRec* c = impl_->Collider(id, "SetUserData")) c->userData = userData;
}
// Works the box out from the present pose rather than from the broadphase, whose boxes are widened
// by motion. A bad handle gives a box of zeros.
void PhysicsWorld::GetBounds(ColliderId id, Vector3& outMin, Vector3& outMax) const {
  outMin = outMax = Vector3(0.0f);
  const ColliderRec* c = impl_->Collider(id, "GetBounds");
  if (!c) return;
  const BodyRec& b = impl_->bodies[c->body];
  btVector3 lo, hi;
  c->built.shape->getAabb(impl_->NodeTransform(b) * c->nodeLocal, lo, hi);
  outMin = FromBt(lo);
  outMax = FromBt(hi);
}

// ------------------------------------------------------------------------------------------------
// Joints

JointId PhysicsWorld::CreateHinge(const HingeSettings& s) {
  Impl& w = *impl_;
  BodyRec* a = w.Body(s.a, "CreateHinge");
  if (!a) return {};
  BodyRec* other = nullptr;
  if (s.b) {
    other = w.Body(s.b, "CreateHinge");
    if (!other) return {};
  }
  const char* bad = nullptr;
  // The checks on the axis come before travelAxis is tested against it, because normalising an
  // axis of zero length would give NaN.
  if (other == a) bad = "a hinge needs two different bodies";
  else if (!Finite(s.anchor) || !Finite(s.axis) || glm::length(s.axis) < 1e-6f) bad = "anchor or axis is not usable";
  else if (!(s.spring >= 0) || !Finite(s.spring) || !(s.damper >= 0) || !Finite(s.damper))
    bad = "spring and damper must be >= 0";
  else if (!Finite(s.targetAngle)) bad = "targetAngle is not finite";
  else if (s.useLimits && !(s.minAngle <= s.maxAngle && s.minAngle >= -180 && s.maxAngle <= 180))
    bad = "limits must satisfy -180 <= minAngle <= maxAngle <= 180";
  else if (s.suspension && !ValidTravel(s)) bad = kBadTravel;
  else if (s.suspension && !Finite(s.travelAxis)) bad = "travelAxis is not usable";
  else if (s.suspension && glm::length(glm::cross(glm::normalize(s.axis), s.travelAxis)) < 1e-4f)
    bad = "travelAxis must not be parallel to the axle";
  if (bad) {
    log::Error("PhysicsWorld::CreateHinge: {}", bad);
    return {};
  }
  // The frames are taken relative to the centres of mass and the spring cap uses mass and inertia,
  // so a pending update has to be done first.
  w.UpdateMass(*a);
  if (other) w.UpdateMass(*other);
  const uint32_t slot = TakeSlot(w.joints, w.freeJoints);
  JointRec& j = w.joints[slot];
  j.settings = s;
  // Without a second body, a turns relative to the world.
  j.a = other ? s.a.index : kNoSlot;
  // The body that turns is always in b, so b is never kNoSlot and the angle and travel queries can
  // index it unchecked.
  j.b = other ? s.b.index : s.a.index;
  const btTransform frame(s.suspension ? BasisAlongWith(ToBt(glm::normalize(s.axis)), ToBt(s.travelAxis))
                                       : BasisAlong(ToBt(glm::normalize(s.axis))),
                          ToBt(s.anchor));
  // The anchor seen from each body: one at (2, 0, 0) without rotation and an anchor at (2, 1, 0)
  // give a frame origin of (0, 1, 0).
  j.frameA = j.a == kNoSlot ? frame : w.bodies[j.a].rb->getWorldTransform().inverse() * frame;
  j.frameB = w.bodies[j.b].rb->getWorldTransform().inverse() * frame;
  w.BuildJoint(j);
  for (uint32_t bs : {j.a, j.b})
    if (bs != kNoSlot) {
      // Through this list ShiftPrincipal finds the frames to correct and DestroyBody the joints to
      // take down.
      w.bodies[bs].joints.push_back(slot);
      w.MarkProxyDirty(w.bodies[bs]);
    }
  return JointId{slot, j.generation};
}

void PhysicsWorld::DestroyJoint(JointId id) {
  if (impl_->Joint(id, "DestroyJoint")) impl_->DestroyJointSlot(id.index);
}
bool PhysicsWorld::IsValid(JointId id) const {
  return id.generation != 0 && id.index < impl_->joints.size() && impl_->joints[id.index].alive &&
         impl_->joints[id.index].generation == id.generation;
}

// The turn of b's frame against a's, in degrees above -180 and up to 180. It holds no count of
// full turns, so a wheel's angle jumps from 180 to -180.
float PhysicsWorld::hingeAngle(JointId id) const {
  const JointRec* j = impl_->Joint(id, "hingeAngle");
  if (!j) return 0;
  const btTransform ta = j->a == kNoSlot ? btTransform::getIdentity() : impl_->bodies[j->a].rb->getWorldTransform();
  const btTransform tb = impl_->bodies[j->b].rb->getWorldTransform();
  const btQuaternion rel = (ta * j->frameA).getRotation().inverse() * (tb * j->frameB).getRotation();
  // For a turn about x, a quaternion holds the sine and cosine of half the angle in x and w: 0.707
  // each gives 90 degrees. The same turn written with both signs reversed gives -270, which the
  // loops bring back to 90.
  float angle = 2 * std::atan2(rel.x(), rel.w()) * kRadToDeg;
  while (angle > 180) angle -= 360;
  while (angle <= -180) angle += 360;
  return angle;
}

// How far b's anchor has slid from a's along the travel axis, which is the y column of a's frame
// and so follows the hull when it tilts. Joints that are not wheels give 0.
float PhysicsWorld::suspensionTravel(JointId id) const {
  const JointRec* j = impl_->Joint(id, "suspensionTravel");
  if (!j || j->kind != JointKind::Wheel) return 0;
  const btTransform ta = j->a == kNoSlot ? btTransform::getIdentity() : impl_->bodies[j->a].rb->getWorldTransform();
  const btTransform tb = impl_->bodies[j->b].rb->getWorldTransform();
  const btTransform fa = ta * j->frameA;
  return static_cast<float>((tb * j->frameB).getOrigin().dot(fa.getBasis().getColumn(1)) -
                            fa.getOrigin().dot(fa.getBasis().getColumn(1)));
}

void PhysicsWorld::SetHingeSpring(JointId id, float spring, float damper, float targetAngleDegrees) {
  Impl& w = *impl_;
  JointRec* j = w.Joint(id, "SetHingeSpring");
  if (!j) return;
  if (!(spring >= 0) || !Finite(spring) || !(damper >= 0) || !Finite(damper) || !Finite(targetAngleDegrees)) {
    log::Error("PhysicsWorld::SetHingeSpring: spring and damper must be >= 0 and the target finite");
    return;
  }
  j->settings.useSpring = true;
  j->settings.spring = spring;
  j->settings.damper = damper;
  j->settings.targetAngle = targetAngleDegrees;
  // Only the spring constraint can take new values in place. A plain axle has nowhere to put a
  // spring and is rebuilt as the other kind; a wheel is rebuilt as a wheel.
  if (j->kind != JointKind::Spring6Dof) {
    w.BuildJoint(*j);
    return;
  }
  w.ApplySpring(*j);
  // A sleeping body would not answer to the new spring until something else woke it.
  for (uint32_t bs : {j->a, j->b})
    if (bs != kNoSlot) w.Wake(w.bodies[bs]);
}

// Replaces springs, limits and the collision switch of a live hinge. Bodies, anchor, axes and the
// choice between hinge and wheel stay as created, whatever the new settings say about them.
void PhysicsWorld::UpdateHinge(JointId id, const HingeSettings& s) {
  Impl& w = *impl_;
  JointRec* j = w.Joint(id, "UpdateHinge");
  if (!j) return;
  if (!(s.spring >= 0) || !Finite(s.spring) || !(s.damper >= 0) || !Finite(s.damper) || !Finite(s.targetAngle) ||
      (s.useLimits && !(s.minAngle <= s.maxAngle && s.minAngle >= -180 && s.maxAngle <= 180))) {
    log::Error("PhysicsWorld::UpdateHinge: spring and damper must be >= 0 and limits satisfy "
               "-180 <= minAngle <= maxAngle <= 180");
    return;
  }
  // Asks the joint and not the new settings whether it is a wheel, because that choice cannot
  // change here.
  if (j->settings.suspension && !ValidTravel(s)) {
    log::Error("PhysicsWorld::UpdateHinge: {}", kBadTravel);
    return;
  }
  HingeSettings& k = j->settings;
  k.useSpring = s.useSpring;
  k.spring = s.spring;
  k.damper = s.damper;
  k.targetAngle = s.targetAngle;
  k.useLimits = s.useLimits;
  k.minAngle = s.minAngle;
  k.maxAngle = s.maxAngle;
  k.enableCollision = s.enableCollision;
  k.travelSpring = s.travelSpring;
  k.travelDamper = s.travelDamper;
  k.targetTravel = s.targetTravel;
  k.minTravel = s.minTravel;
  k.maxTravel = s.maxTravel;
  // Any of these fields may change the kind of constraint needed, so it is rebuilt rather than
  // adjusted. The frames stay, so the angle keeps its zero.
  w.BuildJoint(*j);
  for (uint32_t bs : {j->a, j->b})
    if (bs != kNoSlot) {
      w.Wake(w.bodies[bs]);
      // enableCollision may have changed, and that calls for the pairs of both bodies to be made
      // again.
      w.MarkProxyDirty(w.bodies[bs]);
    }
}

const ContactEvents& PhysicsWorld::contactEvents() const { return impl_->events; }

}  // namespace tb
