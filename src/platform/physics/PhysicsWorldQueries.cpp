// Ray casts and sphere overlaps of PhysicsWorld.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace tb {
using namespace physics_detail;

namespace {

constexpr float kMaxRayLength = 1e5f;  // metres; longer rays are cut here

// Which objects and colliders a query may report: no triggers, only layers in the mask.
struct QueryFilter {
  const PhysicsWorld::Impl& world;
  LayerMask mask;

  // Runs from needsCollision, before Bullet tests the shape itself, so a refused object costs no
  // narrow-phase work.
  bool Accept(const btBroadphaseProxy* proxy) const {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The user pointer must match before the user index means anything: only then is it an index
    // into this world's bodies.
    if (o->getUserPointer() != &world || o->getUserIndex2() != 0) return false;
    // This is a body-wide test. With solidLayers 0b0110 and mask 0b0100 the body passes although
    // the part that gets hit may lie on the other layer, so Resolve tests the layer of the hit
    // collider again.
    return (world.bodies[static_cast<size_t>(o->getUserIndex())].solidLayers & mask) != 0;
  }
  // Turns a Bullet hit into a collider slot, or kNoSlot when the hit must not be reported. Callers
  // have to test for kNoSlot before indexing the colliders.
  uint32_t Resolve(const btCollisionWorld::LocalRayResult& r) const {
    // A compound reports its child in m_triangleIndex with part -1.
    const int index =
        r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
    // A mesh triangle comes with a part number of 0 or more, and a plain convex shape with no
    // shape info. Both leave the index at -1, so a triangle number is never mistaken for a child
    // number.
    const uint32_t slot = world.ColliderOf(r.m_collisionObject, index);
    if (slot == kNoSlot || !(mask & LayerBit(world.colliders[slot].layer))) return kNoSlot;
    return slot;
  }
};

// Bullet hands over some normals in the object's own frame; those are turned by its rotation. A
// zero normal is returned as it is, since dividing by its length would give NaN.
btVector3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  const btScalar len = n.length();
  return len > 0 ? n / len : n;
}

// Keeps the nearest accepted hit. The fraction it returns tells Bullet how much of the ray is
// still of interest, so each accepted hit shortens the rest of the search.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  explicit ClosestRay(const QueryFilter& f) : filter(f) {
    // Triangles struck from behind do not count, and convex shapes are tested with the GJK cast.
    // AllRays sets the same flags so that both queries agree on what is a hit.
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const uint32_t slot = filter.Resolve(r);
    // A refused hit leaves the fraction alone, so it cannot hide what lies behind it: after a
    // refused child at 0.2, an accepted one at 0.6 is still found.
    if (slot == kNoSlot || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = slot;
    normal = WorldNormal(r, normalInWorldSpace);
    return m_closestHitFraction;
  }
  const QueryFilter& filter;
  uint32_t collider = kNoSlot;
  btVector3 normal{0, 0, 0};
};

// Collects hits along the whole ray. It never lowers m_closestHitFraction, because a smaller value
// would make Bullet drop the colliders farther away.
struct AllRays : btCollisionWorld::RayResultCallback {
  using Hit = RayScratch;
  AllRays(const QueryFilter& f, std::vector<Hit>& out) : filter(f), hits(out) {
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const uint32_t slot = filter.Resolve(r);
    if (slot == kNoSlot) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    // One hit per collider: its nearest (a mesh may report several triangles).
    for (Hit& h : hits)
      if (h.collider == slot) {
        // Hits arrive in no useful order: for triangles at 0.7 and then 0.4 the entry moves to 0.4
        // and takes that triangle's normal too.
        if (r.m_hitFraction < h.fraction) {
          h.fraction = r.m_hitFraction;
          h.normal = WorldNormal(r, normalInWorldSpace);
        }
        return m_closestHitFraction;
      }
    hits.push_back({slot, r.m_hitFraction, WorldNormal(r, normalInWorldSpace)});
    return m_closestHitFraction;
  }
  const QueryFilter& filter;
  std::vector<Hit>& hits;
};

// Gathers the colliders that touch the query sphere. One collider may be added several times, once
// per contact point, so the caller removes duplicates.
struct SphereOverlap : btCollisionWorld::ContactResultCallback {
  SphereOverlap(const QueryFilter& f, const btCollisionObject* q, std::vector<ColliderId>& out)
      : filter(f), query(q), found(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet can also report points that are still apart. A positive distance is a gap; zero
    // counts as touching.
    if (cp.getDistance() > 0) return 0;
    // Bullet may put the sphere on either side of the pair.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == query ? w1 : w0;
    const btCollisionShape* shape = OwnShape(other);
    if (!shape) return 0;
    // The shape's user index is one above the slot: 1 means slot 0.
    const uint32_t slot = static_cast<uint32_t>(shape->getUserIndex() - 1);
    const auto& c = filter.world.colliders[slot];
    if (c.isTrigger || !(filter.mask & LayerBit(c.layer))) return 0;
    found.push_back(filter.world.ColliderHandle(slot));
    return 0;
  }
  const QueryFilter& filter;
  const btCollisionObject* query;
  std::vector<ColliderId>& found;
};

// Turns origin, direction and distance into the two end points Bullet wants. Non-finite input is
// logged, while a zero direction or a distance of 0 or less is a quiet miss. The outputs are set
// only when it returns true.
bool RayEnds(const Vector3& origin, const Vector3& direction, float maxDistance, const char* op, btVector3& from,
             btVector3& to, float& length) {
  const float dirLen = glm::length(direction);
  // A NaN or infinity in one component carries into the sum, so one test covers all three. An
  // infinite maxDistance is allowed, as the cut to kMaxRayLength makes it finite.
  if (!std::isfinite(dirLen) || !std::isfinite(origin.x + origin.y + origin.z) || std::isnan(maxDistance)) {
    log::Error("PhysicsWorld::{}: origin, direction or distance is not finite", op);
    return false;
  }
  if (dirLen < 1e-12f || maxDistance <= 0) return false;
  length = std::min(maxDistance, kMaxRayLength);
  from = ToBt(origin);
  // The direction need not have unit length: (0, 0, 2) with a distance of 10 is scaled by 10 / 2 =
  // 5 and ends 10 along z.
  to = ToBt(origin + direction * (length / dirLen));
  return true;
}

RayHit MakeHit(const PhysicsWorld::Impl& w, uint32_t slot, const btVector3& from, const btVector3& to,
                   btScalar fraction, const btVector3& normal, float length) {
  RayHit hit;
  hit.point = FromBt(from.lerp(to, fraction));
  hit.normal = FromBt(normal);
  // Bullet measures along the ray from 0 to 1, so a fraction of 0.25 on a 40 m ray is 10 m.
  hit.distance = fraction * length;
  hit.collider = w.ColliderHandle(slot);
  hit.body = w.BodyHandle(w.colliders[slot].body);
  hit.colliderUserData = w.colliders[slot].userData;
  return hit;
}

}  // namespace

// outHit is written only on a hit; on false it keeps what the caller had in it.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                           RayHit& outHit) {
  Impl& w = *impl_;
  btVector3 from, to;
  float length = 0;
  if (!RayEnds(origin, direction, maxDistance, "Raycast", from, to, length)) return false;
  QueryFilter filter{w, mask};
  ClosestRay cb(filter);
  w.world->rayTest(from, to, cb);
  if (cb.collider == kNoSlot) return false;
  outHit = MakeHit(w, cb.collider, from, to, cb.m_closestHitFraction, cb.normal, length);
  return true;
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                             std::vector<RayHit>& outHits) {
  Impl& w = *impl_;
  outHits.clear();
  btVector3 from, to;
  float length = 0;
  if (!RayEnds(origin, direction, maxDistance, "RaycastAll", from, to, length)) return 0;
  QueryFilter filter{w, mask};
  // The scratch list belongs to the world and keeps its capacity between calls, so two RaycastAll
  // calls on one world must not overlap.
  std::vector<RayScratch>& hits = w.rayScratch;
  hits.clear();
  AllRays cb(filter, hits);
  w.world->rayTest(from, to, cb);
  // Nearest first. Equal fractions fall back to the slot number, which keeps the order the same
  // from run to run.
  std::sort(hits.begin(), hits.end(), [](const AllRays::Hit& a, const AllRays::Hit& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider < b.collider;
  });
  for (const AllRays::Hit& h : hits) outHits.push_back(MakeHit(w, h.collider, from, to, h.fraction, h.normal, length));
  return static_cast<int>(outHits.size());
}

// The unnormalised difference serves as direction, since RayEnds divides by its length. Equal end
// points give a zero direction and so no hit.
bool PhysicsWorld::Linecast(const Vector3& start, const Vector3& end, LayerMask mask, RayHit& outHit) {
  return Raycast(start, end - start, glm::length(end - start), mask, outHit);
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                std::vector<ColliderId>& outColliders) {
  Impl& w = *impl_;
  outColliders.clear();
  if (!std::isfinite(center.x + center.y + center.z) || !std::isfinite(radius)) {
    log::Error("PhysicsWorld::OverlapSphere: centre or radius is not finite");
    return 0;
  }
  if (radius <= 0) return 0;
  w.querySphere->setUnscaledRadius(radius);
  btTransform t = btTransform::getIdentity();
  t.setOrigin(ToBt(center));
  // One query object serves every call: it is resized and moved here, before contactTest reads it.
  w.queryObject->setWorldTransform(t);
  QueryFilter filter{w, mask};
  SphereOverlap cb(filter, w.queryObject.get(), outColliders);
  w.world->contactTest(w.queryObject.get(), cb);
  // std::unique removes only neighbours, so equal handles must first be sorted next to each other.
  std::sort(outColliders.begin(), outColliders.end(), [](ColliderId a, ColliderId b) { return a.index < b.index; });
  outColliders.erase(std::unique(outColliders.begin(), outColliders.end()), outColliders.end());
  return static_cast<int>(outColliders.size());
}

}  // namespace tb
