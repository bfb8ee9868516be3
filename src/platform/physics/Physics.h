#pragma once
// The queries and switches game code calls: ray casts, line casts and sphere overlaps against
// the current World's physics, the layer collision switches and gravity. Triggers are never hit.
// Results name the exact collider struck, its node and its rigid body; their pointers are valid
// during the frame they were returned in (keep a Ref to hold on to one). The world is queried
// as of the last physics step, plus colliders and bodies created since (SyncTransforms brings
// in nodes moved by code since).
#include <limits>
#include <vector>

#include "platform/math/Types.h"
#include "platform/physics/PhysicsTypes.h"

namespace tb {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point{0.0f};
  Vector3 normal{0.0f};  // unit, facing the ray
  float distance = 0;    // metres from the origin
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's rigid body, or null for a static collider
  Transform* transform = nullptr;  // the collider's node
};

class Physics {
 public:
  static constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();
  static constexpr LayerMask kDefaultRaycastLayers = tb::kDefaultRaycastLayers;

  // The closest hit within maxDistance along direction (need not be unit length).
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& outHit,
                      float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfiniteDistance,
                      LayerMask mask = kDefaultRaycastLayers);
  // Every collider struck, nearest first (one hit each). Fills outHits and returns the count.
  static int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& outHits,
                        float maxDistance = kInfiniteDistance, LayerMask mask = kDefaultRaycastLayers);
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfiniteDistance,
                                            LayerMask mask = kDefaultRaycastLayers);
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& outHit,
                       LayerMask mask = kDefaultRaycastLayers);
  static bool Linecast(const Vector3& start, const Vector3& end, LayerMask mask = kDefaultRaycastLayers);
  // Colliders overlapping the sphere. Fills outColliders and returns the count.
  static int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& outColliders,
                           LayerMask mask = kAllLayers);
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers);

  // Places bodies and colliders at their nodes now (otherwise done before each physics step),
  // for queries right after nodes were moved by code.
  static void SyncTransforms();

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static Vector3 gravity();
  static void SetGravity(const Vector3& acceleration);
};

}  // namespace tb
