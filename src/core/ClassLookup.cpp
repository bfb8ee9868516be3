/*
 * Resolves class names in the registry, then tests or searches components by the class found. An
 * unregistered name gives null or false instead of an error.
 */
#include "core/ClassLookup.h"

namespace tb {

const ClassInfo* ClassLookup::Find(std::string_view className) { return ClassInfo::Find(className); }

bool ClassLookup::IsA(const Component* component, std::string_view className) {
  // Accepting null lets the result of OnObject or InTree go straight into As.
  if (!component) return false;
  const ClassInfo* cls = ClassInfo::Find(className);
  return cls && component->GetClass().IsA(*cls);
}

Component* ClassLookup::OnObject(const GameObject& object, std::string_view className) {
  const ClassInfo* cls = ClassInfo::Find(className);
  return cls ? object.GetComponent(*cls) : nullptr;
}

Component* ClassLookup::InTree(const GameObject& object, std::string_view className) {
  const ClassInfo* cls = ClassInfo::Find(className);
  return cls ? object.GetComponentInChildren(*cls) : nullptr;
}

}  // namespace tb
