/*
 * Defines the pickers out of line, since the header only forward-declares GameObject and they need
 * its full type.
 */
#include "platform/object/FieldVisitor.h"

#include "platform/object/GameObject.h"

namespace tb {

Object* PickGameObject(GameObject& object) { return &object; }
Object* PickTransform(GameObject& object) { return &object.transform(); }
Object* PickComponent(GameObject& object, const ClassInfo& cls) { return object.GetComponent(cls); }

}  // namespace tb
