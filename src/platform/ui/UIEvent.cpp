/*
 * Carries out the calls that a scene binds to a UI event. Invoke validates the call with Check,
 * resolves the target, picks the argument and then runs the operation, either on one named
 * component or on each component that has it. Set-up problems go through one shared flag, while
 * exceptions from an operation are logged separately.
 */
#include "platform/ui/UIEvent.h"

#include <exception>

#include "platform/log/Log.h"
#include "platform/object/GameObject.h"

namespace tb {

// The strings are the keys that scenes use, so renaming one orphans saved data. reported_ is
// run-time state and stays out.
void EventCall::VisitFields(FieldVisitor& v) {
  v.Field("target", target);
  v.Field("component", component);
  v.Field("operation", operation);
  v.Field("argument", argument);
  v.Field("boolValue", boolValue);
  v.Field("intValue", intValue);
  v.Field("floatValue", floatValue);
  v.Field("stringValue", stringValue);
}

std::string EventCall::Check() const {
  if (operation.empty()) return "a call names no operation";
  if (argument != "none" && argument != "bool" && argument != "int" && argument != "float" && argument != "string" &&
      argument != "value")
    return fmt::format("the call of \"{}\": argument \"{}\" is not none, bool, int, float, string or value", operation,
                       argument);
  // Invoke dereferences the result of the same lookup without testing it, so this check has to
  // come first.
  if (!component.empty() && !ClassInfo::Find(component))
    return fmt::format("the call of \"{}\": there is no component class \"{}\"", operation, component);
  return {};
}

void EventCall::Invoke(const MessageArg& eventValue, const Component& owner, std::string_view field) const {
  auto where = [&] { return fmt::format("{} on {}, {}", owner.GetClass().name(), owner.gameObject().path(), field); };
  // One flag serves every set-up problem of this call: after the first report, a different problem
  // stays silent too. It is mutable because Invoke is const.
  auto report = [&](const std::string& what) {
    if (reported_) return;
    reported_ = true;
    log::Warning("{}: {}", where(), what);
  };
  if (std::string problem = Check(); !problem.empty()) {
    report(problem);
    return;
  }
  GameObject* go = target.get();
  if (!go) {
    report(fmt::format("the call of \"{}\" has no target object (or it was removed)", operation));
    return;
  }
  // Stays empty for "none"; Check has already ruled out unknown names.
  MessageArg arg;
  if (argument == "bool") arg = boolValue;
  else if (argument == "int") arg = intValue;
  else if (argument == "float") arg = floatValue;
  else if (argument == "string") arg = stringValue;
  else if (argument == "value") arg = eventValue;

  auto call = [&](Component& c, MessageInvoker invoke) {
    try {
      if (!invoke(c, arg))
        report(fmt::format("{} on {}: \"{}\" does not take a {} argument", c.GetClass().name(), go->path(), operation,
                           arg.kindName()));
    } catch (const std::exception& e) {
      // Bypasses report, so a failing operation is logged each time, and the remaining components
      // still get the call.
      log::Error("{}: {} on {}: \"{}\" failed: {}", where(), c.GetClass().name(), go->path(), operation, e.what());
    } catch (...) {
      log::Error("{}: {} on {}: \"{}\" failed", where(), c.GetClass().name(), go->path(), operation);
    }
  };

  if (!component.empty()) {
    Component* c = go->GetComponent(*ClassInfo::Find(component));
    if (!c) {
      report(fmt::format("{} has no {} for \"{}\"", go->path(), component, operation));
      return;
    }
    if (MessageInvoker invoke = c->GetClass().FindMessage(operation)) call(*c, invoke);
    else report(fmt::format("{} on {} has no operation \"{}\"", component, go->path(), operation));
    return;
  }
  bool any = false;
  // By index: an operation may add components to its object.
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (c->isDestroyed()) continue;
    if (MessageInvoker invoke = c->GetClass().FindMessage(operation)) {
      // Set before the call, so a refused argument still counts as having found the operation.
      any = true;
      call(*c, invoke);
    }
  }
  if (!any) report(fmt::format("no component of {} has an operation \"{}\"", go->path(), operation));
}

}  // namespace tb
