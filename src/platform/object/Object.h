#pragma once
// Base of everything a scene holds (objects and components) and the weak reference to it.
// Every live Object owns one slot of a process-wide handle table; a handle is (index,
// generation), zero is null. When the object is removed its slot's generation moves on, so
// every Ref to it reads as absent from then on.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tb {

struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const ObjectHandle&) const = default;
};

class Object;

namespace detail {
struct HandleSlot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
// Slot 0 is never used, so a zero handle is null.
inline std::vector<HandleSlot> gHandleSlots(1);
inline std::vector<uint32_t> gFreeHandleSlots;

inline Object* Resolve(ObjectHandle h) {
  if (h.index == 0 || h.index >= gHandleSlots.size()) return nullptr;
  const HandleSlot& s = gHandleSlots[h.index];
  return s.generation == h.generation ? s.object : nullptr;
}
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectHandle handle() const { return handle_; }
  // True from Destroy() (or the end of a Destroy delay) until the object is removed.
  bool isDestroyed() const { return destroyed_; }

 private:
  friend class World;
  friend class GameObject;
  ObjectHandle handle_;
  bool destroyed_ = false;
};

// Weak reference to an object, component or transform. Absent once the target is removed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : ObjectHandle{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  // A reference from a handle known to name a T (or nothing); T may be an incomplete type here.
  static Ref FromHandle(ObjectHandle handle) {
    Ref r;
    r.handle_ = handle;
    return r;
  }

  T* get() const { return static_cast<T*>(detail::Resolve(handle_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // Works for a T that is only declared.
  explicit operator bool() const { return detail::Resolve(handle_) != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void Reset() { handle_ = {}; }
  ObjectHandle handle() const { return handle_; }

 private:
  ObjectHandle handle_;
};

}  // namespace tb
