/*
 * Maps event names to bits once, then runs the matching calls whenever a pointer handler fires.
 * Awake does this for entries loaded as fields, Add for entries made in code. Every handler ends
 * in Fire, which compares bits and no strings.
 */
#include "platform/ui/EventTrigger.h"

#include "platform/log/Log.h"
#include "platform/object/GameObject.h"

namespace tb {

TB_DEFINE_COMPONENT(EventTrigger)

namespace {
struct Named {
  std::string_view name;
  unsigned bit;
};
constexpr Named kEvents[] = {{"pointerEnter", kPointerEnter}, {"pointerExit", kPointerExit},
                             {"pointerDown", kPointerDown},   {"pointerUp", kPointerUp},
                             {"click", kPointerClick},        {"beginDrag", kBeginDrag},
                             {"drag", kDrag},                 {"endDrag", kEndDrag},
                             {"drop", kDrop}};
}  // namespace

unsigned EventTrigger::EventBit(std::string_view name) {
  for (const Named& n : kEvents)
    if (n.name == name) return n.bit;
  // Zero doubles as the unknown mark that Add and Awake test for.
  return 0;
}

void TriggerEntry::VisitFields(FieldVisitor& v) {
  v.Field("event", event);
  call.VisitFields(v);
}

void EventTrigger::Add(std::string event, EventCall call) {
  TriggerEntry e;
  e.event = std::move(event);
  e.call = std::move(call);
  e.bit = EventBit(e.event);
  // The entry is stored even when its name is unknown, so later entries keep the index they would
  // have had.
  if (!e.bit) log::Error("EventTrigger on {}: \"{}\" is not a pointer event", gameObject().path(), e.event);
  triggers.push_back(std::move(e));
}

void EventTrigger::Awake() {
  const std::string where = "EventTrigger on " + gameObject().path();
  for (size_t i = 0; i < triggers.size(); ++i) {
    TriggerEntry& t = triggers[i];
    // Only the name and the call are visited as fields, so the bit has to be derived here before
    // Fire can match the entry.
    t.bit = EventBit(t.event);
    if (!t.bit)
      log::Error("{}, trigger {}: \"{}\" is not one of pointerEnter, pointerExit, pointerDown, pointerUp, click, "
                 "beginDrag, drag, endDrag, drop; the entry is ignored",
                 where, i, t.event);
    else if (std::string problem = t.call.Check(); !problem.empty())
      log::Error("{}, trigger {}: {}", where, i, problem);
  }
}

void EventTrigger::Fire(unsigned bit, const PointerEventData& e, bool passDelta) {
  // Only OnDrag asks for the delta; beginDrag and endDrag pass the position.
  const Vector2 v = passDelta ? e.delta : e.position;
  const MessageArg value(Vector3(v, 0));
  for (size_t i = 0; i < triggers.size(); ++i) {
    // Several entries may share an event; they run in list order.
    if (triggers[i].bit != bit) continue;
    triggers[i].call.Invoke(value, *this, "triggers");
  }
}

void EventTrigger::VisitFields(FieldVisitor& v) { v.Field("triggers", triggers); }

}  // namespace tb
