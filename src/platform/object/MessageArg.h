#pragma once
// The one optional argument of a named message or a routine started by name.
#include <string>
#include <variant>

#include "platform/math/Types.h"

namespace tb {

class Object;

class MessageArg {
 public:
  MessageArg() = default;
  MessageArg(bool v) : value_(v) {}
  MessageArg(int v) : value_(v) {}
  MessageArg(float v) : value_(v) {}
  MessageArg(const char* v) : value_(std::string(v)) {}
  MessageArg(std::string v) : value_(std::move(v)) {}
  MessageArg(const Vector3& v) : value_(v) {}
  // A component, object or transform; valid only for the duration of the delivery.
  MessageArg(Object* v) : value_(v) {}
  template <class T>
    requires std::is_base_of_v<Object, T>
  MessageArg(T* v) : value_(static_cast<Object*>(v)) {}

  bool empty() const { return value_.index() == 0; }
  // Name of the held kind, for warnings: "none", "bool", "int", "float", "string", "vector", "object".
  const char* kindName() const;

  template <class T> const T* get_if() const { return std::get_if<T>(&value_); }

 private:
  std::variant<std::monostate, bool, int, float, std::string, Vector3, Object*> value_;
};

}  // namespace tb
