#pragma once
// Writes live objects in the scene file's form, through each component's field declaration (state
// dumps), and copies live objects through the same declaration (cloning).
#include <nlohmann/json.hpp>

#include "platform/object/World.h"

namespace tb {

// The object and its descendants. References inside the tree are paths from its root, those
// outside it the full path of their target.
nlohmann::json ObjectToJson(GameObject& root);

// Creates a copy of original's tree (fields as declared; run-time state is not copied) below
// parent, at original's world placement when parent is null; Awake/OnEnable run before return.
// References inside the tree point at the copies, references outside keep their targets. The
// values go from object to object directly, with no text form between them.
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);

}  // namespace tb
