#pragma once
// A value between minValue and maxValue, shown by a fill rectangle (fillRect: its anchors span
// the value along the slider's direction) and a handle (handleRect: anchored at the value).
// Pressing and dragging on the slider sets the value from the pointer's place along the area of
// the handle's parent (else the fill's parent, else the slider's own rectangle).
// Setting the value (by code or by a pointer) clamps it, rounds it with wholeNumbers, and calls
// onValueChanged with the new value when it changed.
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace tb {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable {
  TB_COMPONENT(Slider, Selectable)
 public:
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool on);
  SliderDirection direction() const { return direction_; }
  void SetDirection(SliderDirection d);

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // 0..1 along the range.
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  RectTransform* fillRect() const { return fillRect_.get(); }
  RectTransform* handleRect() const { return handleRect_.get(); }
  void SetFillRect(RectTransform* r);
  void SetHandleRect(RectTransform* r);

  UIFloatEvent onValueChanged;

  unsigned pointerEvents() const override { return Selectable::pointerEvents() | kInitializePotentialDrag | kDrag; }
  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  void Set(float v, bool notify);
  float ClampValue(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& e);

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
};

}  // namespace tb
