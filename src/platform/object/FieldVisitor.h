/*
 * Reduces a typed member to one of a few virtual calls, so a visitor needs no knowledge of the
 * classes it visits. Field chooses the call at compile time: enums go as int, references as a
 * handle plus a picker, vectors and records through type-erased adapters, and other types to the
 * matching Value overload. Values are passed by mutable reference, so one declaration serves
 * reading and writing. The adapters and the handle are locals of Field, so a visitor must not keep
 * them after the call.
 */
#pragma once
// Each component class declares its per-scene fields once, in VisitFields(FieldVisitor&).
// The scene loader reads values through it, the state dump writes them, cloning copies them.
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Object.h"

namespace tb {

class ClassInfo;
class GameObject;
class Transform;
class Component;
struct PrefabData;

// A reference to an object template ("prefab") in assets/templates/, loaded when the field is read.
class Prefab {
 public:
  Prefab() = default;
  Prefab(std::string name, std::shared_ptr<const PrefabData> data) : name_(std::move(name)), data_(std::move(data)) {}
  const std::string& name() const { return name_; }
  const PrefabData* data() const { return data_.get(); }
  // Tests the loaded data and not the name, so a Prefab with a name but null data is false.
  explicit operator bool() const { return data_ != nullptr; }

 private:
  std::string name_;
  std::shared_ptr<const PrefabData> data_;
};

// What a Ref<T> field may point at: T's class (nullptr for GameObject) and how to pick the
// target on an object found by path.
struct RefTarget {
  const char* typeName;
  // Returns the object itself, its transform or a matching component; the component case gives
  // null when the object has none.
  Object* (*pick)(GameObject& object);
  // Points at a local copy in Field, which turns whatever the visitor leaves here back into the
  // Ref.
  ObjectHandle* handle;
};

// Type-erased access to a std::vector field.
class ArrayAccess {
 public:
  virtual ~ArrayAccess() = default;
  virtual size_t Size() const = 0;
  // Elements below both the old and new size keep their values. Going from 1 to 3 keeps element 0
  // and adds two value-initialised ones.
  virtual void Resize(size_t n) = 0;
  // i must be below Size(); the index is not checked.
  virtual void VisitElement(size_t i, class FieldVisitor& v) = 0;
};

// Type-erased access to a nested record with its own VisitFields.
class StructAccess {
 public:
  virtual ~StructAccess() = default;
  virtual void VisitFields(class FieldVisitor& v) = 0;
};

// Component has a VisitFields of its own, so types derived from Object are excluded here to keep
// them from being treated as nested records.
template <class T>
concept VisitableStruct = requires(T& t, FieldVisitor& v) { t.VisitFields(v); } && !std::is_base_of_v<Object, T>;

Object* PickGameObject(GameObject& object);
Object* PickTransform(GameObject& object);
Object* PickComponent(GameObject& object, const ClassInfo& cls);

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Value(std::string_view name, bool& v) = 0;
  virtual void Value(std::string_view name, int& v) = 0;
  virtual void Value(std::string_view name, float& v) = 0;
  virtual void Value(std::string_view name, std::string& v) = 0;
  virtual void Value(std::string_view name, Vector2& v) = 0;
  virtual void Value(std::string_view name, Vector3& v) = 0;
  virtual void Value(std::string_view name, Vector4& v) = 0;
  virtual void Value(std::string_view name, Color& v) = 0;
  virtual void Value(std::string_view name, Prefab& v) = 0;
  virtual void Reference(std::string_view name, const RefTarget& target) = 0;
  virtual void Array(std::string_view name, ArrayAccess& a) = 0;
  virtual void Struct(std::string_view name, StructAccess& s) = 0;

  // The one entry point a class uses: v.Field("isPlayer", isPlayer);
  template <class T> void Field(std::string_view name, T& v);
};

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
// The specialisation also exposes the pointed-to type, which Field needs to choose the name and
// picker.
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };

template <class T> class VectorAccess final : public ArrayAccess {
 public:
  explicit VectorAccess(std::vector<T>& v) : v_(v) {}
  size_t Size() const override { return v_.size(); }
  void Resize(size_t n) override { v_.resize(n); }
  void VisitElement(size_t i, FieldVisitor& v) override;

 private:
  std::vector<T>& v_;
};

template <class S> class StructAdapter final : public StructAccess {
 public:
  explicit StructAdapter(S& s) : s_(s) {}
  void VisitFields(FieldVisitor& v) override { s_.VisitFields(v); }

 private:
  S& s_;
};

// Gives each target type a function of the same signature, so RefTarget can hold a plain function
// pointer. GameObject and Transform are tested first; other types must offer StaticClass().
template <class T> Object* PickFor(GameObject& object) {
  if constexpr (std::is_same_v<T, GameObject>) {
    return PickGameObject(object);
  } else if constexpr (std::is_same_v<T, Transform>) {
    return PickTransform(object);
  } else {
    return PickComponent(object, T::StaticClass());
  }
}
template <class T> const char* TypeNameFor() {
  if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
  else if constexpr (std::is_same_v<T, Transform>) return "Transform";
  else return T::StaticClassName();
}
}  // namespace detail

template <class T> void FieldVisitor::Field(std::string_view name, T& v) {
  if constexpr (std::is_enum_v<T>) {
    // The visitor works on an int copy that is always cast back, with no check that it names an
    // enumerator: if the visitor changes 2 to 7, the field becomes T(7).
    int raw = int(v);
    Value(name, raw);
    v = T(raw);
  } else if constexpr (detail::IsRef<T>::value) {
    using Target = typename detail::IsRef<T>::Target;
    ObjectHandle h = v.handle();
    Reference(name, RefTarget{detail::TypeNameFor<Target>(), &detail::PickFor<Target>, &h});
    // The downcast is unchecked, so a visitor that changes the handle must store one for an object
    // of the Target type, such as the result of pick.
    v = Ref<Target>(static_cast<Target*>(detail::Resolve(h)));
  } else if constexpr (detail::IsVector<T>::value) {
    detail::VectorAccess<typename T::value_type> access(v);
    Array(name, access);
  } else if constexpr (VisitableStruct<T>) {
    detail::StructAdapter<T> access(v);
    Struct(name, access);
  } else {
    Value(name, v);
  }
}

template <class T> void detail::VectorAccess<T>::VisitElement(size_t i, FieldVisitor& v) {
  if constexpr (std::is_same_v<T, bool>) {
    // std::vector<bool> yields a proxy and not a bool&, so the element is copied out, visited and
    // written back.
    bool b = v_[i];
    v.Field("", b);
    v_[i] = b;
  } else {
    // Going through Field again lets elements be enums, references, records or further vectors.
    v.Field("", v_[i]);
  }
}

}  // namespace tb
