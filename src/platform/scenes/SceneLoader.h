#pragma once
// Builds objects from the JSON form of scenes and templates.
//
// A scene file: {"objects": [NODE...], "settings": {...}}. A template file: one NODE.
// NODE: {"name", "tag", "layer", "active", "position": [x,y,z], "rotation": [x,y,z] (Euler
//        degrees), "scale": [x,y,z], "components": [{"type": CLASS, "enabled": bool, FIELD: VALUE...}],
//        "children": [NODE...]}
//   or  {"template": NAME, and optionally "name", "tag", "layer", "active", "position",
//        "rotation", "scale", "fields": {CLASS: {FIELD: VALUE}}} — an instance of
//        assets/templates/NAME.json; "fields" overwrite the first component of that class in it.
// VALUE: booleans, integers, numbers, strings; vectors as arrays; colours as [r,g,b(,a)];
// templates by name; object references as a path of names from a top-level object of the same
// file ("Tank/Hull") or null; arrays of any of these; nested records as objects.
// Unknown component types, unknown fields, values of the wrong type and bad references are
// load errors naming the file, the object path and the field; nothing of a failed load remains.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "platform/json/Result.h"
#include "platform/object/World.h"

namespace tb {

struct PrefabData;

class SceneLoader {
 public:
  // Builds the top-level objects of a parsed scene into the world's active scene. Awake and
  // OnEnable run for all of them before this returns (when no batch is open outside).
  static Result<std::vector<GameObject*>> BuildScene(const nlohmann::json& scene, const std::string& file);
  // Builds one template instance below parent (or at the top).
  static Result<GameObject*> BuildTemplate(const PrefabData& prefab, Transform* parent);
  // Builds a copy from ObjectToJson(..., OutsideReferences::Handles): references may also be
  // {"$handle": [index, generation]} naming a live object outside the copied tree.
  static Result<GameObject*> BuildClone(const nlohmann::json& node, Transform* parent);
};

}  // namespace tb
