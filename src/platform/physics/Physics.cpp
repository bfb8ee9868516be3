/*
 * Answers game code's physics queries by finding the current World's PhysicsSystem afresh on each
 * call and passing the request to its PhysicsWorld. Hits come back with packed handles, which are
 * resolved here into live components. What stays between calls is a scratch vector per thread for
 * the list queries and the flag of the missing-system error. Without a system, queries find
 * nothing and setters do nothing.
 */
#include "platform/physics/Physics.h"

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsHandles.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace tb {
namespace {

PhysicsWorld* PhysicsWorldOrNull() {
  if (PhysicsSystem* system = PhysicsSystem::Find()) return &system->world();
  // The flag holds for the life of the process: the error is logged once, even if a later World
  // lacks a system too. Queries made each frame would otherwise flood the log.
  static bool told = false;
  if (!told) {
    told = true;
    log::Error("Physics: the World has no PhysicsSystem; queries find nothing");
  }
  return nullptr;
}

RaycastHit Convert(const RayHit& h) {
  RaycastHit out;
  out.point = h.point;
  out.normal = h.normal;
  out.distance = h.distance;
  // Null when the collider is already gone; the hit then keeps its point, normal and distance,
  // while rigidbody and transform stay null.
  out.collider = physics_detail::UnpackHandle<Collider>(h.colliderUserData);
  if (out.collider) {
    out.rigidbody = out.collider->attachedRigidbody();
    out.transform = &out.collider->transform();
  }
  return out;
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& outHit, float maxDistance,
                      LayerMask mask) {
  PhysicsWorld* w = PhysicsWorldOrNull();
  RayHit hit;
  // outHit is written only on a hit; on false the caller's value stays as it was.
  if (!w || !w->Raycast(origin, direction, maxDistance, mask, hit)) return false;
  outHit = Convert(hit);
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask) {
  PhysicsWorld* w = PhysicsWorldOrNull();
  RayHit hit;
  return w && w->Raycast(origin, direction, maxDistance, mask, hit);
}

int Physics::RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& outHits,
                        float maxDistance, LayerMask mask) {
  outHits.clear();
  PhysicsWorld* w = PhysicsWorldOrNull();
  if (!w) return 0;
  // The buffer outlives the call, so its capacity is reused by the thread's next query.
  static thread_local std::vector<RayHit> hits;
  w->RaycastAll(origin, direction, maxDistance, mask, hits);
  for (const RayHit& h : hits) outHits.push_back(Convert(h));
  return static_cast<int>(outHits.size());
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask mask) {
  std::vector<RaycastHit> out;
  RaycastAll(origin, direction, out, maxDistance, mask);
  return out;
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& outHit, LayerMask mask) {
  PhysicsWorld* w = PhysicsWorldOrNull();
  RayHit hit;
  if (!w || !w->Linecast(start, end, mask, hit)) return false;
  outHit = Convert(hit);
  return true;
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, LayerMask mask) {
  PhysicsWorld* w = PhysicsWorldOrNull();
  RayHit hit;
  return w && w->Linecast(start, end, mask, hit);
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& outColliders, LayerMask mask) {
  outColliders.clear();
  PhysicsWorld* w = PhysicsWorldOrNull();
  if (!w) return 0;
  static thread_local std::vector<ColliderId> found;
  w->OverlapSphere(center, radius, mask, found);
  // Colliders that are gone drop out here, so the count can be lower than found.size(). RaycastAll
  // differs: it keeps such a hit with a null collider.
  for (ColliderId id : found)
    if (Collider* c = physics_detail::UnpackHandle<Collider>(w->userData(id))) outColliders.push_back(c);
  return static_cast<int>(outColliders.size());
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask mask) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, out, mask);
  return out;
}

void Physics::SyncTransforms() {
  // Asks for the system itself, since the sync is its work and not the world's; without one this
  // returns silently, with no error logged.
  if (PhysicsSystem* system = PhysicsSystem::Find()) system->SyncFromNodes();
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorldOrNull()) w->IgnoreLayerCollision(layerA, layerB, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  PhysicsWorld* w = PhysicsWorldOrNull();
  // Without a world the answer is false, that is, the layers count as colliding.
  return w && w->GetIgnoreLayerCollision(layerA, layerB);
}
Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorldOrNull();
  return w ? w->gravity() : Vector3(0, -9.81f, 0);
}
void Physics::SetGravity(const Vector3& acceleration) {
  if (PhysicsWorld* w = PhysicsWorldOrNull()) w->SetGravity(acceleration);
}

}  // namespace tb
