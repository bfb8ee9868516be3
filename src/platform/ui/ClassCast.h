#pragma once
// Down-casts between component classes through their class descriptions (a walk up the base
// chain), much cheaper than dynamic_cast on the UI's per-frame paths.
#include "platform/object/Component.h"

namespace tb {

template <class T> T* ClassCast(Component* c) {
  return c && c->GetClass().IsA(T::StaticClass()) ? static_cast<T*>(c) : nullptr;
}
template <class T> const T* ClassCast(const Component* c) {
  return c && c->GetClass().IsA(T::StaticClass()) ? static_cast<const T*>(c) : nullptr;
}

}  // namespace tb
