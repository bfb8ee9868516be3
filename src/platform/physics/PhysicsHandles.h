#pragma once
// Internal to platform/physics: a component's object handle carried in the physics world's
// per-body and per-collider user data, so contacts and hits map back to live components only.
#include <cassert>
#include <cstdint>

#include "platform/object/Object.h"

namespace tb::physics_detail {

#if UINTPTR_MAX >= UINT64_MAX
inline void* PackHandle(ObjectHandle h) {
  return reinterpret_cast<void*>((static_cast<uintptr_t>(h.generation) << 32) | h.index);
}

// The live component of type T the user data names, or null once it is gone.
template <class T> T* UnpackHandle(void* userData) {
  const auto bits = reinterpret_cast<uintptr_t>(userData);
  const ObjectHandle h{static_cast<uint32_t>(bits & 0xffffffffu), static_cast<uint32_t>(bits >> 32)};
  return dynamic_cast<T*>(detail::Resolve(h));
}
#else
// 32-bit pointers (WebAssembly): 20 bits of slot index and the low 12 bits of the generation.
// A slot's generation moves on by one per removal, so a stale handle would need 4096 removals
// from its slot to read as live; unpacking compares those bits with the slot's generation.
inline constexpr uint32_t kIndexBits = 20;
inline constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

inline void* PackHandle(ObjectHandle h) {
  assert(h.index < (1u << kIndexBits) && "more live objects than a 32-bit handle can name");
  return reinterpret_cast<void*>(static_cast<uintptr_t>(((h.generation & kGenerationMask) << kIndexBits) | h.index));
}

template <class T> T* UnpackHandle(void* userData) {
  const auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userData));
  const uint32_t index = bits & ((1u << kIndexBits) - 1);
  if (index == 0 || index >= detail::gHandleSlots.size()) return nullptr;
  const uint32_t generation = detail::gHandleSlots[index].generation;
  if ((generation & kGenerationMask) != bits >> kIndexBits) return nullptr;
  return dynamic_cast<T*>(detail::Resolve({index, generation}));
}
#endif

}  // namespace tb::physics_detail
