#pragma once
// What a component's OnCollisionEnter receives: the other collider and where the two met.
// Valid during the call only (pointers are not to be kept; take a Ref).
#include <span>

#include "platform/math/Types.h"

namespace tb {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point{0.0f};   // world space, between the two surfaces
  Vector3 normal{0.0f};  // unit, pointing from the other collider towards this one
  float separation = 0;  // metres; negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, or null
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vector3 relativeVelocity{0.0f};  // the other's velocity minus this one's, at the first contact, m/s
  std::span<const ContactPoint> contacts;
};

}  // namespace tb
