#pragma once
// Scene-bound events: a button's click, a slider's change, an event trigger's entries. Each call
// names a target object, optionally one component class on it, an operation from that class's
// message table, and the argument to pass. In a scene:
//
//   "onClick": [{"target": "Touch_Pad", "operation": "ForwardButtonDown"},
//               {"target": "Game", "component": "Score_Manager_CS", "operation": "Set_Goal",
//                "argument": "int", "intValue": 3}]
//
// argument: "none" (default), "bool", "int", "float", "string" (the matching ...Value field), or
// "value": the event's own value (a slider's new value; a pointer's position or drag delta).
// Without "component", every component of the target that has the operation receives it (the
// target may be inactive). Code adds listeners as functions as well.
#include <functional>
#include <string>
#include <vector>

#include "platform/object/FieldVisitor.h"
#include "platform/object/MessageArg.h"

namespace tb {

class Component;
class GameObject;

struct EventCall {
  Ref<GameObject> target;
  std::string component;
  std::string operation;
  std::string argument = "none";
  bool boolValue = false;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;

  void VisitFields(FieldVisitor& v);
  // Calls the operation with the configured argument (or eventValue for "value"). Set-up errors
  // (no target, unknown class, no such operation, wrong argument) are logged once per call,
  // naming the owning component and its field.
  void Invoke(const MessageArg& eventValue, const Component& owner, std::string_view field) const;
  // A set-up error of this call, or empty.
  std::string Check() const;

 private:
  mutable bool reported_ = false;
};

// Listeners are called after the scene's calls, in the order added.
template <class... Args>
class BasicUIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  std::vector<EventCall> calls;

  int AddListener(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
  }
  void RemoveListener(int id) { std::erase_if(listeners_, [&](const auto& l) { return l.first == id; }); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  // owner and field name the event in set-up errors.
  void Invoke(const Component& owner, std::string_view field, Args... args) const {
    const MessageArg value = ValueOf(args...);
    for (const EventCall& c : calls) c.Invoke(value, owner, field);
    // A listener may add or remove listeners: call a snapshot's worth by index.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) listeners_[i].second(args...);
  }

 private:
  static MessageArg ValueOf() { return {}; }
  template <class A> static MessageArg ValueOf(A a) { return MessageArg(a); }

  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

using UIEvent = BasicUIEvent<>;
using UIFloatEvent = BasicUIEvent<float>;

}  // namespace tb
