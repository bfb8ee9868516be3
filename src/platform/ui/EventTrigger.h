#pragma once
// Pointer events on a widget wired to named operations, as the touch controls are:
//
//   {"type": "EventTrigger", "triggers": [
//      {"event": "pointerDown", "target": "Touch_Pad", "operation": "ForwardButtonDown"},
//      {"event": "pointerUp", "target": "Touch_Pad", "operation": "ForwardButtonUp"}]}
//
// event: pointerEnter, pointerExit, pointerDown, pointerUp, click, beginDrag, drag, endDrag,
// drop; the call's fields as in UIEvent.h ("value" passes the pointer's position as a vector,
// for drags its movement since the last drag event). An event trigger takes every pointer
// event (so none passes on to the widgets above it).
#include <string>
#include <vector>

#include "platform/object/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UIEvent.h"

namespace tb {

struct TriggerEntry {
  std::string event;
  EventCall call;
  unsigned bit = 0;  // the event's PointerEventBits, set at Awake (0 = unknown, skipped)

  void VisitFields(FieldVisitor& v);
};

class EventTrigger : public Component, public PointerHandler {
  TB_COMPONENT(EventTrigger, Component)
 public:
  std::vector<TriggerEntry> triggers;

  // Adds an entry from code (the event name as in a scene).
  void Add(std::string event, EventCall call);

  unsigned pointerEvents() const override { return kAllPointerEvents; }
  void OnPointerEnter(PointerEventData& e) override { Fire(kPointerEnter, e, false); }
  void OnPointerExit(PointerEventData& e) override { Fire(kPointerExit, e, false); }
  void OnPointerDown(PointerEventData& e) override { Fire(kPointerDown, e, false); }
  void OnPointerUp(PointerEventData& e) override { Fire(kPointerUp, e, false); }
  void OnPointerClick(PointerEventData& e) override { Fire(kPointerClick, e, false); }
  void OnBeginDrag(PointerEventData& e) override { Fire(kBeginDrag, e, false); }
  void OnDrag(PointerEventData& e) override { Fire(kDrag, e, true); }
  void OnEndDrag(PointerEventData& e) override { Fire(kEndDrag, e, false); }
  void OnDrop(PointerEventData& e) override { Fire(kDrop, e, false); }

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;

  // The bit of an event name, 0 for unknown names.
  static unsigned EventBit(std::string_view name);

 private:
  void Fire(unsigned bit, const PointerEventData& e, bool passDelta);
};

}  // namespace tb
