/*
 * Finds a widget's rectangle, canvas and placement record on first use and caches them, and offers
 * helpers for copying rectangles and changing pivots.
 */
#include "layout_editor/bl_LayoutBase.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_LayoutBase)

const std::shared_ptr<LayoutRectData>& bl_LayoutBase::ThisRectData() {
  // An object without a RectTransform still gets a record, filled with the defaults.
  if (!m_thisRect) m_thisRect = std::make_shared<LayoutRectData>(ThisRectTransform());
  return m_thisRect;
}

RectTransform* bl_LayoutBase::ThisRectTransform() {
  if (!m_rectTransform) m_rectTransform = dynamic_cast<RectTransform*>(&transform());
  return m_rectTransform.get();
}

Canvas* bl_LayoutBase::ParentCanvas() {
  // A canvas once found is kept while its reference holds, even if the widget moves under another
  // canvas. A failed search is repeated on the next call.
  if (!m_canvas) m_canvas = GetComponentInParent<Canvas>();
  return m_canvas.get();
}

void bl_LayoutBase::CopyRectProperties(const RectTransform* source, RectTransform* target) {
  if (!source || !target) return;
  // Local scale is not copied, unlike in LayoutRectData::Apply.
  target->SetPivot(source->pivot());
  target->SetAnchorMin(source->anchorMin());
  target->SetAnchorMax(source->anchorMax());
  target->SetAnchoredPosition(source->anchoredPosition());
  target->SetRotation(source->rotation());
  target->SetSizeDelta(source->sizeDelta());
}

void bl_LayoutBase::SetRectTransformPivot(RectTransform* rectTransform, const Vector2& pivot) {
  if (rectTransform) rectTransform->SetPivotKeepingPlace(pivot);
}

}  // namespace tb
