/*
 * Finds the contacts between a sphere and a height field and adds them to a Bullet manifold.
 * processCollision moves the sphere's centre into the field's frame, fills a TriangleTest and has
 * TerrainShape call it for the triangles in a box around the sphere; contacts go back to world
 * space as they are added. The manifold is either handed in at construction or taken from the
 * dispatcher, and only the latter is released, listed and refreshed here. The bodies can come in
 * either order, so swapped_ tells which one is the sphere.
 */
#include "platform/physics/SphereHeightFieldAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <new>

#include "platform/physics/TerrainShape.h"

namespace tb::physics_detail {
namespace {

// Each r tells on which side of an edge p lies; height along the normal drops out, so p need not
// be in the plane. Equal signs mean inside, whichever way the normal points. With v = (0,0,0),
// (0,0,1), (1,0,0), normal (0,1,0) and p = (0.25, 5, 0.25) they are -0.25, -0.5 and -0.25: inside.
bool InsideTriangle(const btVector3* v, const btVector3& normal, const btVector3& p) {
  const btScalar r1 = (v[1] - v[0]).cross(normal).dot(p - v[0]);
  const btScalar r2 = (v[2] - v[1]).cross(normal).dot(p - v[1]);
  const btScalar r3 = (v[0] - v[2]).cross(normal).dot(p - v[2]);
  return (r1 > 0 && r2 > 0 && r3 > 0) || (r1 <= 0 && r2 <= 0 && r3 <= 0);
}

// Squared distance from p to the segment a-b, and the nearest point on it.
btScalar SegmentDistanceSquared(const btVector3& a, const btVector3& b, const btVector3& p, btVector3& nearest) {
  btVector3 diff = p - a;
  const btVector3 v = b - a;
  // t is still scaled by the squared length here. Dividing only when 0 < t < vv keeps a
  // zero-length segment from dividing by zero. For a = (0,0,0), b = (2,0,0), p = (1,1,0): t = 2,
  // vv = 4, so t becomes 0.5 and the result is 1.
  btScalar t = v.dot(diff);
  if (t > 0) {
    const btScalar vv = v.dot(v);
    if (t < vv) {
      t /= vv;
      diff -= t * v;
    } else {
      t = 1;
      diff -= v;
    }
  } else {
    t = 0;
  }
  nearest = a + t * v;
  return diff.dot(diff);
}

// Tests each triangle the height field hands out, in the field's local frame.
struct TriangleTest {
  btVector3 centre;
  btScalar radius = 0, margin = 0, reach = 0;  // reach: radius plus the manifold's breaking threshold
  const btCollisionObject* fieldObject = nullptr;
  const btTransform* fieldTransform = nullptr;
  btManifoldResult* result = nullptr;

  void operator()(const btVector3* v, int partId, int triangleIndex) const {
    btVector3 face = (v[1] - v[0]).cross(v[2] - v[0]);
    const btScalar l2 = face.length2();
    bool touching = false;
    btVector3 onTriangle, towards = face;
    // Bullet's sphere-triangle rule: the face if the centre is over it, else the nearest edge
    // within reach.
    if (l2 >= SIMD_EPSILON * SIMD_EPSILON) {
      face /= btSqrt(l2);
      btScalar fromPlane = (centre - v[0]).dot(face);
      towards = face;
      // Turn the direction to the side the centre is on, so that fromPlane is a distance and going
      // back along towards lands on the plane.
      if (fromPlane < 0) {
        fromPlane = -fromPlane;
        towards = -towards;
      }
      if (fromPlane < reach) {
        if (InsideTriangle(v, towards, centre)) {
          touching = true;
          onTriangle = centre - towards * fromPlane;
        } else {
          // Starting at the squared reach leaves out edges too far away, and each nearer edge then
          // replaces the one before.
          btScalar nearestSquared = reach * reach;
          for (int i = 0; i < 3; ++i) {
            btVector3 nearest;
            const btScalar d2 = SegmentDistanceSquared(v[i], v[(i + 1) % 3], centre, nearest);
            if (d2 < nearestSquared) {
              nearestSquared = d2;
              touching = true;
              onTriangle = nearest;
            }
          }
        }
      }
    }
    // Triangles with almost no area end here as well, since they have no usable normal.
    if (!touching) return;
    const btVector3 toCentre = centre - onTriangle;
    const btScalar d2 = toCentre.length2();
    if (d2 >= reach * reach) return;
    btVector3 normal;
    btScalar depth;
    // With the centre practically on the surface there is no direction to normalise, so the face's
    // own is taken.
    if (d2 > SIMD_EPSILON) {
      normal = toCentre.normalized();
      // Negative depth is overlap, positive a gap: radius 0.5 at distance 0.4 gives -0.1.
      depth = btSqrt(d2) - radius;
    } else {
      normal = towards;
      depth = -radius;
    }
    if (l2 >= SIMD_EPSILON * SIMD_EPSILON) {
      const btVector3 up = face.y() < 0 ? -face : face;
      if (normal.dot(up) < 0) {
        // Sunk under the triangle: out along its upward face, as deep as the sphere's lowest point.
        const btVector3 lowest = centre - up * margin;
        // On flat ground at y = 0 with the centre at y = -0.2 and a margin of 0.5, lowest is at
        // -0.7, depth is -0.7 and the contact point comes back to y = 0.
        depth = (lowest - v[0]).dot(up);
        onTriangle = lowest - up * depth;
        normal = up;
      }
    }
    // The result may hold the two bodies in either order, so the triangle's ids go to whichever
    // side is the field.
    if (result->getBody0Internal() == fieldObject) result->setShapeIdentifiersA(partId, triangleIndex);
    else result->setShapeIdentifiersB(partId, triangleIndex);
    result->addContactPoint(fieldTransform->getBasis() * normal, *fieldTransform * onTriangle, depth);
  }
};

}  // namespace

SphereHeightFieldAlgorithm::SphereHeightFieldAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(ci.m_manifold), swapped_(swapped) {
  // A manifold that is handed in stays its giver's; ownManifold_ remains false and the destructor
  // leaves it alone.
  if (manifold_) return;
  const btCollisionObjectWrapper* sphere = swapped ? body1 : body0;
  const btCollisionObjectWrapper* field = swapped ? body0 : body1;
  manifold_ = m_dispatcher->getNewManifold(sphere->getCollisionObject(), field->getCollisionObject());
  ownManifold_ = true;
}

SphereHeightFieldAlgorithm::~SphereHeightFieldAlgorithm() {
  if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void SphereHeightFieldAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                                  const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                                                  btManifoldResult* result) {
  const btCollisionObjectWrapper* sphereWrap = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* fieldWrap = swapped_ ? body0 : body1;
  const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
  const auto* field = static_cast<const TerrainShape*>(fieldWrap->getCollisionShape());
  result->setPersistentManifold(manifold_);
  // Sphere first, field second, whatever the call's order: Bullet takes the contact normal as
  // pointing from the second body to the first, and TriangleTest gives it from field to sphere.
  manifold_->setBodies(sphereWrap->getCollisionObject(), fieldWrap->getCollisionObject());

  TriangleTest test;
  test.fieldObject = fieldWrap->getCollisionObject();
  test.fieldTransform = &fieldWrap->getWorldTransform();
  test.result = result;
  test.centre = test.fieldTransform->invXform(sphereWrap->getWorldTransform().getOrigin());
  test.radius = sphere->getRadius();
  test.margin = sphere->getMargin();
  // Contacts are reported before the surfaces touch, out to the gap at which the manifold drops
  // points.
  test.reach = test.radius + manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
  // Every triangle that can come within reach (Bullet's walk finds a subset of these).
  const btVector3 reach(test.reach, test.reach, test.reach);
  field->ForEachTriangleIn(test.centre - reach, test.centre + reach, test);
  if (ownManifold_) result->refreshContactPoints();
}

void SphereHeightFieldAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
  if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
}

btCollisionAlgorithm* SphereHeightFieldAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  // The memory is the dispatcher's, hence placement new; the algorithm must go back to the
  // dispatcher and not through delete.
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereHeightFieldAlgorithm));
  return new (memory) SphereHeightFieldAlgorithm(ci, body0, body1, m_swapped);
}

}  // namespace tb::physics_detail
