#pragma once
// Object templates from assets/templates/<name>.json, parsed once and shared.
#include <string>

#include "platform/json/Result.h"
#include "platform/math/Types.h"
#include "platform/object/World.h"

namespace tb {

class Prefabs {
 public:
  // The template of that name, loaded on first use. Names are file names without ".json" and
  // may not leave the templates folder.
  static Result<Prefab> Get(const std::string& name);
  // Forgets every loaded template (tests that rewrite template files).
  static void ClearCache();
};

// Creates the template's whole tree at position/rotation (world space) below parent, calls Awake
// then OnEnable on every component in tree order and returns the root; Start follows in the next
// start pass, so the caller may overwrite fields first. Null (with the error logged) on failure.
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

}  // namespace tb
