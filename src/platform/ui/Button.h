#pragma once
// A pressable widget: onClick runs when a pointer that went down on the button is lifted over
// it, while the button is interactable.
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace tb {

class Button : public Selectable {
  TB_COMPONENT(Button, Selectable)
 public:
  UIEvent onClick;

  // Runs onClick as a click would (when active and interactable).
  void Press();

  unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
  void OnPointerClick(PointerEventData& e) override;
  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb
