#pragma once
// Run-time description of a component class: name, base, factory, execution order, which
// per-frame hooks it defines (only those are ticked), and its tables of named operations
// (messages) and named routines. Each class writes its table once, next to the class:
//
//   // header, inside the class:      TB_COMPONENT(ID_Control_CS, Component)
//   // source:
//   TB_DEFINE_COMPONENT(ID_Control_CS, .executionOrder = -100,
//       .messages = {TB_MESSAGE(ID_Control_CS, Destroyed_Linkage)},
//       .routines = {TB_ROUTINE(ID_Control_CS, Wake_Up_Timer)})
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/object/MessageArg.h"

namespace tb {

class Component;
class Routine;

// Both return false when the argument's kind does not fit the operation (nothing is called).
using MessageInvoker = bool (*)(Component& target, const MessageArg& arg);
using RoutineStarter = bool (*)(Component& target, const MessageArg& arg);

struct MessageEntry {
  std::string_view name;
  MessageInvoker invoke;
};
struct RoutineEntry {
  std::string_view name;
  RoutineStarter start;
};

struct ClassOptions {
  // Lower runs first for Start, Update, FixedUpdate and LateUpdate; equal orders run in
  // creation order.
  int executionOrder = 0;
  std::vector<MessageEntry> messages;
  std::vector<RoutineEntry> routines;
};

class ClassInfo {
 public:
  using Factory = Component* (*)();
  struct Hooks {
    bool update = false, fixedUpdate = false, lateUpdate = false, onGUI = false;
    bool visibility = false;  // OnBecameVisible or OnBecameInvisible
  };

  ClassInfo(std::string_view name, const ClassInfo* base, Factory factory, Hooks hooks, ClassOptions options);

  std::string_view name() const { return name_; }
  const ClassInfo* base() const { return base_; }
  int executionOrder() const { return executionOrder_; }
  const Hooks& hooks() const { return hooks_; }
  bool IsA(const ClassInfo& other) const;
  // Null for abstract classes.
  Component* Create() const { return factory_ ? factory_() : nullptr; }

  // Own entries first, then inherited ones.
  MessageInvoker FindMessage(std::string_view name) const;
  RoutineStarter FindRoutine(std::string_view name) const;

  // Registry of every concrete class by name (for the scene loader).
  static const ClassInfo* Find(std::string_view name);
  static std::vector<const ClassInfo*> All();
  static void Register(const ClassInfo& info);

 private:
  std::string name_;
  const ClassInfo* base_;
  Factory factory_;
  Hooks hooks_;
  int executionOrder_;
  std::unordered_map<std::string_view, MessageInvoker> messages_;
  std::unordered_map<std::string_view, RoutineStarter> routines_;
};

struct ClassRegistrar {
  explicit ClassRegistrar(const ClassInfo& info) { ClassInfo::Register(info); }
};

namespace detail {
template <class A> struct ArgConvert;
template <> struct ArgConvert<bool> { static constexpr const char* kName = "bool"; static const bool* From(const MessageArg& a) { return a.get_if<bool>(); } };
template <> struct ArgConvert<int> { static constexpr const char* kName = "int"; static const int* From(const MessageArg& a) { return a.get_if<int>(); } };
template <> struct ArgConvert<std::string> { static constexpr const char* kName = "string"; static const std::string* From(const MessageArg& a) { return a.get_if<std::string>(); } };
template <> struct ArgConvert<Vector3> { static constexpr const char* kName = "vector"; static const Vector3* From(const MessageArg& a) { return a.get_if<Vector3>(); } };

template <class M> struct MemberTraits;
template <class C> struct MemberTraits<void (C::*)()> { using Class = C; static constexpr int kArity = 0; using Arg = void; };
template <class C, class A> struct MemberTraits<void (C::*)(A)> { using Class = C; static constexpr int kArity = 1; using Arg = std::remove_cvref_t<A>; };
template <class C> struct MemberTraits<Routine (C::*)()> { using Class = C; static constexpr int kArity = 0; using Arg = void; };
template <class C, class A> struct MemberTraits<Routine (C::*)(A)> { using Class = C; static constexpr int kArity = 1; using Arg = std::remove_cvref_t<A>; };

// Calls f(convertedArg) or f() and returns true, or returns false when the kind does not fit.
template <class Arg, class F>
bool WithArg(const MessageArg& arg, F&& f) {
  if constexpr (std::is_same_v<Arg, void>) {
    f();
    return true;
  } else if constexpr (std::is_same_v<Arg, float>) {
    if (auto* v = arg.get_if<float>()) { f(*v); return true; }
    if (auto* v = arg.get_if<int>()) { f(float(*v)); return true; }
    return false;
  } else if constexpr (std::is_pointer_v<Arg>) {
    using Pointee = std::remove_pointer_t<Arg>;
    if (auto* v = arg.get_if<Object*>()) {
      if (*v == nullptr) { f(static_cast<Arg>(nullptr)); return true; }
      if (auto* typed = dynamic_cast<Pointee*>(*v)) { f(typed); return true; }
    }
    return false;
  } else {
    if (auto* v = ArgConvert<Arg>::From(arg)) { f(*v); return true; }
    return false;
  }
}

template <auto M> bool InvokeMessage(Component& target, const MessageArg& arg) {
  using T = MemberTraits<decltype(M)>;
  auto& self = static_cast<typename T::Class&>(target);
  return WithArg<typename T::Arg>(arg, [&](auto&&... a) { (self.*M)(a...); });
}

template <class T> ClassInfo::Hooks HooksOf();
}  // namespace detail

#define TB_MESSAGE(Class, Name) ::tb::MessageEntry{#Name, &::tb::detail::InvokeMessage<&Class::Name>}
#define TB_ROUTINE(Class, Name) ::tb::RoutineEntry{#Name, &::tb::detail::StartRoutineByName<&Class::Name>}

// Inside a component class body.
#define TB_COMPONENT(Class, Base)                                        \
 public:                                                                  \
  using Super = Base;                                                     \
  static const ::tb::ClassInfo& StaticClass();                           \
  static const char* StaticClassName() { return #Class; }                \
  const ::tb::ClassInfo& GetClass() const override { return StaticClass(); } \
                                                                          \
 private:

// In the class's source file. Optional ClassOptions members follow the class name.
#define TB_DEFINE_COMPONENT(Class, ...)                                                       \
  const ::tb::ClassInfo& Class::StaticClass() {                                               \
    static const ::tb::ClassInfo info(#Class, &Class::Super::StaticClass(),                  \
                                      ::tb::detail::FactoryFor<Class>(),                     \
                                      ::tb::detail::HooksOf<Class>(),                        \
                                      ::tb::ClassOptions{__VA_ARGS__});                      \
    return info;                                                                              \
  }                                                                                           \
  static const ::tb::ClassRegistrar tb_registrar_##Class(Class::StaticClass());

}  // namespace tb
