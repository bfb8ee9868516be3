/*
 * Keeps a value in a range and mirrors it in the anchors of the fill and handle rectangles.
 * Setters and pointers meet in Set, which clamps, stores, redraws and then notifies; a pointer
 * position first becomes a 0..1 fraction in UpdateDrag. Changing the range or the rounding runs
 * Set on the current value again, so the event can fire from there too.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/object/GameObject.h"
#include "platform/ui/ClassCast.h"
#include "platform/ui/ScreenGeometry.h"

namespace tb {

TB_DEFINE_COMPONENT(Slider)

namespace {
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
int AxisOf(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1; }
}  // namespace

float Slider::ClampValue(float v) const {
  // The limits may be given in reverse, and std::clamp is undefined when low exceeds high.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  float c = std::clamp(v, lo, hi);
  if (wholeNumbers_) c = std::round(c);
  return c;
}

void Slider::Set(float v, bool notify) {
  const float c = ClampValue(v);
  // A handler that sets the same value again stops here instead of looping.
  if (c == value_) return;
  value_ = c;
  UpdateVisuals();
  // Comes last, so handlers already see the new value and the moved rectangles.
  if (notify) onValueChanged.Invoke(*this, "onValueChanged", value_);
}

float Slider::normalizedValue() const {
  if (std::fabs(maxValue_ - minValue_) < 1e-12f) return 0;
  // Also works for a reversed range: min 10, max 0 and value 8 give -2 / -10 = 0.2.
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::SetMinValue(float v) {
  minValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
  // Set returns early when the value stays the same, but its fraction still moves: 5 in 0..10 is
  // 0.5, in 0..20 it is 0.25.
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}
void Slider::SetFillRect(RectTransform* r) {
  fillRect_ = r;
  UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
  handleRect_ = r;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const int axis = AxisOf(direction_);
  const bool reversed = Reversed(direction_);
  if (RectTransform* fill = fillRect_.get()) {
    Vector2 lo(0, 0), hi(1, 1);
    // A reversed fill grows from the far end: 0.25 spans 0.75 to 1.
    if (reversed) lo[axis] = 1 - n;
    else hi[axis] = n;
    fill->SetAnchorMin(lo);
    fill->SetAnchorMax(hi);
  }
  if (RectTransform* handle = handleRect_.get()) {
    Vector2 lo(0, 0), hi(1, 1);
    // Equal anchors pin the handle to a point along the axis, while across it the anchors span the
    // parent.
    lo[axis] = hi[axis] = reversed ? 1 - n : n;
    handle->SetAnchorMin(lo);
    handle->SetAnchorMax(hi);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  const RectTransform* area = nullptr;
  // Anchors are fractions of the parent, so measuring along the parent puts the handle where the
  // pointer is.
  if (RectTransform* h = handleRect_.get()) area = ClassCast<RectTransform>(h->parent());
  if (!area)
    if (RectTransform* f = fillRect_.get()) area = ClassCast<RectTransform>(f->parent());
  if (!area) area = ClassCast<RectTransform>(&transform());
  if (!area) return;
  Vector2 local;
  if (!ScreenPointToLocalPoint(*area, e.position, local)) return;
  const Rect r = area->rect();
  const int axis = AxisOf(direction_);
  const float extent = axis == 0 ? r.width : r.height;
  if (extent <= 0) return;
  // With r.x = -100 and width 200, a local x of 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
  float n = std::clamp((local[axis] - (axis == 0 ? r.x : r.y)) / extent, 0.0f, 1.0f);
  if (Reversed(direction_)) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  // The base counts the press only if interactable and does not report back, hence the second
  // check.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateDrag(e);
}

void Slider::Awake() {
  Selectable::Awake();
  for (size_t i = 0; i < onValueChanged.calls.size(); ++i)
    if (std::string problem = onValueChanged.calls[i].Check(); !problem.empty())
      log::Error("Slider on {}, onValueChanged call {}: {}", gameObject().path(), i, problem);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // A value read by VisitFields has not passed through Set, so it is clamped here, without an
  // event.
  value_ = ClampValue(value_);
  UpdateVisuals();
}

void Slider::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("minValue", minValue_);
  v.Field("maxValue", maxValue_);
  v.Field("wholeNumbers", wholeNumbers_);
  v.Field("value", value_);
  v.Field("direction", direction_);
  v.Field("fillRect", fillRect_);
  v.Field("handleRect", handleRect_);
  v.Field("onValueChanged", onValueChanged.calls);
}

}  // namespace tb
