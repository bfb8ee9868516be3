/*
 * Turns pointer events and the interactable switches into one of four states and tints a target
 * graphic to match. The handlers only adjust two counters; currentState derives the state from
 * them, and UpdateState compares it with the one last shown before starting a fade. Enabled
 * widgets sit in a shared list that RefreshAll walks, which catches changes in canvas groups that
 * send no event here.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace tb {

TB_DEFINE_COMPONENT(Selectable)

namespace {
std::vector<Selectable*>& EnabledSelectables() {
  static std::vector<Selectable*> list;
  return list;
}
}  // namespace

void ColorBlock::VisitFields(FieldVisitor& v) {
  v.Field("normalColor", normalColor);
  v.Field("highlightedColor", highlightedColor);
  v.Field("pressedColor", pressedColor);
  v.Field("disabledColor", disabledColor);
  v.Field("colorMultiplier", colorMultiplier);
  v.Field("fadeDuration", fadeDuration);
  // Runs after the visit, so values the visitor has written are brought into range as well; a
  // multiplier of 0 becomes 1.
  colorMultiplier = std::clamp(colorMultiplier, 1.0f, 5.0f);
  if (fadeDuration < 0) fadeDuration = 0;
}

void Selectable::SetInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  UpdateState(false);
}

bool Selectable::IsInteractable() const { return interactable_ && GroupStateOf(gameObject()).interactable; }

void Selectable::SetColors(const ColorBlock& block) {
  colors_ = block;
  // Instant, because the state itself has not changed and a plain update would return before
  // applying the new colours.
  UpdateState(true);
}

void Selectable::SetTargetGraphic(Graphic* g) {
  targetGraphic_ = g;
  UpdateState(true);
}

// The order is the priority: a disabled widget ignores its pointers, and a press outranks
// hovering.
SelectionState Selectable::currentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointersDown_ > 0) return SelectionState::Pressed;
  if (pointersInside_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::UpdateState(bool instant) {
  const SelectionState s = currentState();
  if (!instant && shownOnce_ && s == shown_) return;
  // Recorded even when there is no graphic to tint, so the state stays tracked; SetTargetGraphic
  // then paints a later graphic at once.
  shown_ = s;
  shownOnce_ = true;
  Graphic* g = targetGraphic_.get();
  if (!g || transition != SelectableTransition::ColorTint) return;
  Color c = s == SelectionState::Disabled      ? colors_.disabledColor
            : s == SelectionState::Pressed     ? colors_.pressedColor
            : s == SelectionState::Highlighted ? colors_.highlightedColor
                                               : colors_.normalColor;
  const float m = colors_.colorMultiplier;
  c = Color(c.r * m, c.g * m, c.b * m, c.a * m);
  g->CrossFadeColor(c, instant ? 0 : colors_.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  ++pointersDown_;
  UpdateState(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
  // A press refused while not interactable was never counted, so its release must not lower the
  // count.
  if (pointersDown_ == 0) return;
  --pointersDown_;
  UpdateState(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  // Counted even while not interactable, so the highlight appears if the widget is switched on
  // under a resting pointer.
  ++pointersInside_;
  UpdateState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  // OnDisable zeroes the count, so an exit may arrive for an enter that is no longer counted; the
  // floor stops it going negative.
  pointersInside_ = std::max(0, pointersInside_ - 1);
  UpdateState(false);
}

void Selectable::Awake() {
  // A graphic that is already set wins over the one on the same object.
  if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  EnabledSelectables().push_back(this);
  UpdateState(true);
}

void Selectable::OnDisable() {
  std::erase(EnabledSelectables(), this);
  pointersDown_ = pointersInside_ = 0;
  // Shown as normal while off (the disabled look is for a widget that is there but inactive).
  shown_ = SelectionState::Normal;
  // Written directly rather than through UpdateState, which would pick the disabled colour for a
  // widget that is not interactable.
  if (Graphic* g = targetGraphic_.get(); g && transition == SelectableTransition::ColorTint) {
    const float m = colors_.colorMultiplier;
    const Color& n = colors_.normalColor;
    g->CrossFadeColor(Color(n.r * m, n.g * m, n.b * m, n.a * m), 0, true, true);
  }
}

void Selectable::RefreshAll() {
  for (size_t i = 0; i < EnabledSelectables().size(); ++i) EnabledSelectables()[i]->UpdateState(false);
}

void Selectable::VisitFields(FieldVisitor& v) {
  v.Field("interactable", interactable_);
  v.Field("transition", transition);
  v.Field("colors", colors_);
  v.Field("targetGraphic", targetGraphic_);
}

}  // namespace tb
