#pragma once
// Finding and holding components of the game's higher subsystems (mobility, weapons, AI,
// cameras) from the battle core, which those subsystems build on and which therefore never
// links against them. Classes are found by name in the class registry; a class that is not
// linked into the program is simply never found. The typed references made here may name a
// class that is only declared: the consumer that dereferences one includes its header.
#include <string_view>

#include "platform/object/GameObject.h"

namespace tb {

class ClassLookup {
 public:
  // The registered class of that name, or null.
  static const ClassInfo* Find(std::string_view className);
  // The component is of that class or derives from it.
  static bool IsA(const Component* component, std::string_view className);
  // First component of the class on the object itself.
  static Component* OnObject(const GameObject& object, std::string_view className);
  // First component of the class on the object or its active descendants, self first, then
  // depth-first in sibling order.
  static Component* InTree(const GameObject& object, std::string_view className);
  // A weak reference typed as T (declared, possibly incomplete) to a component of the class
  // className; empty when the component is absent or of another class.
  template <class T>
  static Ref<T> As(const Component* component, std::string_view className) {
    if (!IsA(component, className)) return Ref<T>();
    return Ref<T>::FromHandle(component->handle());
  }
};

}  // namespace tb
