#pragma once
// Writes live objects in the scene file's form, through each component's field declaration:
// for state dumps, and for cloning an existing object.
#include <nlohmann/json.hpp>

#include "platform/object/World.h"

namespace tb {

enum class OutsideReferences {
  Paths,    // references to objects outside the tree are written as their full path (dumps)
  Handles,  // ... as {"$handle": [index, generation]} so a clone keeps pointing at them
};

// The object and its descendants. References inside the tree are paths from its root.
nlohmann::json ObjectToJson(GameObject& root, OutsideReferences outside = OutsideReferences::Paths);

// Creates a copy of original's tree (fields as declared; run-time state is not copied) below
// parent, at original's world placement when parent is null; Awake/OnEnable run before return.
// References inside the tree point at the copies, references outside keep their targets.
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);

}  // namespace tb
