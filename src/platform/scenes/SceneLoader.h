#pragma once
// Builds objects from the JSON form of scenes and templates.
//
// A scene file: {"objects": [NODE...], "settings": {...}}. A template file: one NODE.
// NODE: {"name", "tag", "layer", "active", "position": [x,y,z], "rotation": [x,y,z] (Euler
//        degrees), "scale": [x,y,z], "components": [{"type": CLASS, "enabled": bool, FIELD: VALUE...}],
//        "children": [NODE...]}
//   or  {"template": NAME, and optionally "name", "tag", "layer", "active", "position",
//        "rotation", "scale", "fields": {CLASS: {FIELD: VALUE}}, "components": [...],
//        "children": [NODE...], "objects": {PATH: EDIT}, "remove": [PATH...]} — an instance of
//        assets/templates/NAME.json; "fields" overwrite the first component of that class in it;
//        "components" and "children" are added to its root; each EDIT ({"tag", "layer",
//        "active", "position", "rotation", "scale", "fields", "components", "children"}) changes
//        the object at PATH inside the instance ("MainBody/Turret"), "fields" there naming that
//        object's own components; "remove" leaves the objects at those paths out. A template
//        whose root is such an instance is a variant of the other template; removals of an
//        instance of a variant reach the objects of the template it varies.
// VALUE: booleans, integers, numbers, strings; vectors as arrays; colours as [r,g,b(,a)];
// templates by name; object references as a path of names from a top-level object of the same
// file ("Tank/Hull") or null (also in what an instance adds); arrays of any of these; nested records as objects.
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
};

}  // namespace tb
