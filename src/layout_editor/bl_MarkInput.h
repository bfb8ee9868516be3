#pragma once
// Turns pointer input on a mark into editing: a press selects the mark, a drag moves it (and its
// control) by the pointer's movement since the last event.
#include "platform/object/Component.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class bl_LayoutMark;

class bl_MarkInput : public Component, public PointerHandler {
  TB_COMPONENT(bl_MarkInput, Component)
 public:
  void VisitFields(FieldVisitor& v) override;
  void Awake() override;

  // Per-scene value; when empty, the mark on this object or above it.
  Ref<bl_LayoutMark> layoutMark;

  unsigned pointerEvents() const override { return kPointerDown | kBeginDrag | kDrag; }
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
};

}  // namespace tb
