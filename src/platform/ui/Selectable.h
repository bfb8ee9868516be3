#pragma once
// Base of the interactive widgets (Button, Slider): interactable switch and the colour
// transition of the target graphic. The state is disabled (not interactable, or a canvas group
// above says so), pressed (a pointer is down on it), highlighted (a pointer is over it), else
// normal; each change fades the target graphic's tint to that state's colour x colorMultiplier
// over fadeDuration seconds of real time (at once when enabled). The UI system re-checks the
// state once per frame, so a canvas group that turns non-interactable greys the widget.
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace tb {


struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1;  // 1..5
  float fadeDuration = 0.1f;  // seconds

  void VisitFields(FieldVisitor& v);
};

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
enum class SelectableTransition { None = 0, ColorTint = 1 };

class Selectable : public Component, public PointerHandler {
  TB_COMPONENT(Selectable, Component)
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // interactable and allowed by the canvas groups above.
  bool IsInteractable() const;
  SelectableTransition transition = SelectableTransition::ColorTint;
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& block);
  Graphic* targetGraphic() const { return targetGraphic_.get(); }
  void SetTargetGraphic(Graphic* g);

  SelectionState currentState() const;
  bool isPointerDown() const { return pointersDown_ > 0; }
  bool isPointerInside() const { return pointersInside_ > 0; }

  unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kPointerEnter | kPointerExit; }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override;

  // Re-checks every enabled selectable's state (the UI system, once per frame).
  static void RefreshAll();

 protected:
  // Applies the colour of the current state if it changed (or always with instant).
  void UpdateState(bool instant);

 private:
  bool interactable_ = true;
  ColorBlock colors_;
  Ref<Graphic> targetGraphic_;
  int pointersDown_ = 0;
  int pointersInside_ = 0;
  SelectionState shown_ = SelectionState::Normal;
  bool shownOnce_ = false;
};

}  // namespace tb
