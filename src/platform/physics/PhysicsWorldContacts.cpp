// The contacts of a step as data: copied out of Bullet's manifolds after the step.
#include <algorithm>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace tb {
using namespace physics_detail;

// Turns the contact points Bullet holds after a step into enter, stay and exit events, by
// comparing this step's collider pairs with those of the step before. Points are first sorted into
// trigger overlaps and solid touches, each keyed by a pair of packed handles in a fixed order.
// Sorted, duplicate-free key lists then make the comparison a matter of binary searches. The
// current lists finally become the "before" lists, so the result depends on running once per step,
// while the manifolds still hold that step's points.
void PhysicsWorld::Impl::BuildContactEvents() {
  touching.clear();
  overlapping.clear();
  pointRefs.clear();
  triggerEvents.clear();
  enterEvents.clear();
  exitEvents.clear();
  contactPoints.clear();

  // std::sort is not stable, so this running number keeps a pair's points in manifold order.
  uint32_t order = 0;
  const int manifolds = dispatcher->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const int count = manifold->getNumContacts();
    // Bullet keeps a manifold while two bounding boxes overlap, even with no contact point in it.
    if (count == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    if (o0->getUserPointer() != this || o1->getUserPointer() != this) continue;
    // A trigger collider has a collision object of its own, so this holds for every point of the
    // manifold.
    const bool withTrigger = o0->getUserIndex2() != 0 || o1->getUserIndex2() != 0;
    // One manifold may hold points of several children of a compound.
    for (int i = 0; i < count; ++i) {
      const btManifoldPoint& p = manifold->getContactPoint(i);
      if (p.getDistance() > kTouchDistance) continue;
      const uint32_t s0 = ColliderOf(o0, p.m_index0);
      const uint32_t s1 = ColliderOf(o1, p.m_index1);
      if (s0 == kNoSlot || s1 == kNoSlot) continue;
      const uint64_t k0 = Pack(ColliderHandle(s0));
      const uint64_t k1 = Pack(ColliderHandle(s1));
      if (withTrigger) {
        const bool t0 = colliders[s0].isTrigger, t1 = colliders[s1].isTrigger;
        // The trigger goes first; between two triggers the smaller key does. Either manifold order
        // thus gives the same key.
        overlapping.push_back(t0 && (!t1 || k0 < k1) ? PairKey{k0, k1} : PairKey{k1, k0});
      } else {
        const bool flipped = k1 < k0;
        const PairKey key = flipped ? PairKey{k1, k0} : PairKey{k0, k1};
        touching.push_back(key);
        // Holds a pointer into Bullet's manifold, used again only within this call.
        pointRefs.push_back({key, order++, manifold, i, flipped});
      }
    }
  }
  // A pair with four points was pushed four times; one key must remain, in the order the binary
  // searches need.
  std::sort(overlapping.begin(), overlapping.end());
  overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
  std::sort(touching.begin(), touching.end());
  touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
  std::sort(pointRefs.begin(), pointRefs.end(), [](const PointRef& a, const PointRef& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });

  auto trigger = [this](TriggerPhase phase, const PairKey& key) {
    TriggerEvent e;
    e.phase = phase;
    e.a = UnpackCollider(key.a);
    e.b = UnpackCollider(key.b);
    // Slots are read by index without a generation check, so keys kept from the last step must
    // name colliders that are still alive.
    e.bodyA = BodyHandle(colliders[e.a.index].body);
    e.bodyB = BodyHandle(colliders[e.b.index].body);
    e.userDataA = colliders[e.a.index].userData;
    e.userDataB = colliders[e.b.index].userData;
    triggerEvents.push_back(e);
  };
  // Enters, then stays, then exits; each in handle order.
  for (const PairKey& k : overlapping)
    if (!std::binary_search(overlappingBefore.begin(), overlappingBefore.end(), k)) trigger(TriggerPhase::Enter, k);
  for (const PairKey& k : overlapping)
    if (std::binary_search(overlappingBefore.begin(), overlappingBefore.end(), k)) trigger(TriggerPhase::Stay, k);
  for (const PairKey& k : overlappingBefore)
    if (!std::binary_search(overlapping.begin(), overlapping.end(), k)) trigger(TriggerPhase::Exit, k);

  auto collision = [this](const PairKey& key) {
    CollisionEvent e;
    e.a = UnpackCollider(key.a);
    e.b = UnpackCollider(key.b);
    e.bodyA = BodyHandle(colliders[e.a.index].body);
    e.bodyB = BodyHandle(colliders[e.b.index].body);
    e.userDataA = colliders[e.a.index].userData;
    e.userDataB = colliders[e.b.index].userData;
    return e;
  };
  // Both lists are sorted by key, so one forward walk finds each pair's first point.
  size_t ref = 0;
  for (const PairKey& k : touching) {
    while (ref < pointRefs.size() && pointRefs[ref].key < k) ++ref;
    // A lasting contact raises no event, and its points are not stored.
    if (std::binary_search(touchingBefore.begin(), touchingBefore.end(), k)) continue;
    CollisionEvent e = collision(k);
    // An offset into the shared point list: with 5 points stored and 3 added, firstPoint is 5 and
    // pointCount 3.
    e.firstPoint = static_cast<uint32_t>(contactPoints.size());
    const BodyRec& ba = bodies[e.bodyA.index];
    const BodyRec& bb = bodies[e.bodyB.index];
    // The velocities the bodies met with, before this step's solver parted them.
    auto velocityAt = [](const BodyRec& b, const btVector3& at) {
      if (b.type == BodyType::Static) return btVector3(0, 0, 0);
      // Spin adds to the velocity at the point: turning at (0, 0, 2) rad/s, a point 1 m along x
      // gains (0, 2, 0) m/s.
      return b.stepStartVelocity + b.stepStartAngularVelocity.cross(at - b.rb->getCenterOfMassPosition());
    };
    for (size_t r = ref; r < pointRefs.size() && pointRefs[r].key == k; ++r) {
      const btManifoldPoint& p = pointRefs[r].manifold->getContactPoint(pointRefs[r].index);
      ContactPointData cp;
      cp.point = FromBt((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f);
      // Bullet's normal points from the manifold's body 1 towards body 0.
      cp.normal = FromBt(pointRefs[r].flipped ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
      cp.separation = p.getDistance();
      // Only the first point sets the relative velocity, which is a's minus b's.
      if (r == ref) {
        const btVector3 at = ToBt(cp.point);
        e.relativeVelocity = FromBt(velocityAt(ba, at) - velocityAt(bb, at));
      }
      contactPoints.push_back(cp);
    }
    e.pointCount = static_cast<uint32_t>(contactPoints.size()) - e.firstPoint;
    enterEvents.push_back(e);
  }
  // Exits carry handles and user data but no points.
  for (const PairKey& k : touchingBefore)
    if (!std::binary_search(touching.begin(), touching.end(), k)) exitEvents.push_back(collision(k));

  // The old lists land in touching and overlapping, which the next call clears.
  std::swap(touching, touchingBefore);
  std::swap(overlapping, overlappingBefore);
  events.triggers = triggerEvents;
  events.collisionEnters = enterEvents;
  events.collisionExits = exitEvents;
  events.points = contactPoints;
}

}  // namespace tb
