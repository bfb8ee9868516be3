#pragma once
// Which object a trigger contact belongs to, by tag: the other collider's own object when it
// carries the tag, else the object of the rigid body the collider is part of (a tank's hull whose
// colliders sit on child objects). Null when neither carries it.
#include <string_view>

namespace tb {

class Collider;
class GameObject;

GameObject* TaggedContact(Collider& other, std::string_view tag);

}  // namespace tb
