#pragma once
// Internal to platform/physics: a component's object handle carried in the physics world's
// per-body and per-collider user data, so contacts and hits map back to live components only.
#include <cstdint>

#include "platform/object/Object.h"

namespace tb::physics_detail {

static_assert(sizeof(void*) >= 8, "object handles ride in pointer-sized user data");

inline void* PackHandle(ObjectHandle h) {
  return reinterpret_cast<void*>((static_cast<uintptr_t>(h.generation) << 32) | h.index);
}

// The live component of type T the user data names, or null once it is gone.
template <class T> T* UnpackHandle(void* userData) {
  const auto bits = reinterpret_cast<uintptr_t>(userData);
  const ObjectHandle h{static_cast<uint32_t>(bits & 0xffffffffu), static_cast<uint32_t>(bits >> 32)};
  return dynamic_cast<T*>(detail::Resolve(h));
}

}  // namespace tb::physics_detail
