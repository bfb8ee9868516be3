/*
 * Tests the collider's own object first, so it wins when both it and the rigid body's object carry
 * the tag.
 */
#include "economy/ContactTag.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace tb {

GameObject* TaggedContact(Collider& other, std::string_view tag) {
  if (other.gameObject().CompareTag(tag)) return &other.gameObject();
  if (Rigidbody* body = other.attachedRigidbody(); body && body->gameObject().CompareTag(tag))
    return &body->gameObject();
  return nullptr;
}

}  // namespace tb
