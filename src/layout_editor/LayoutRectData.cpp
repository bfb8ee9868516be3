/*
 * Copies a placement between a record and a live RectTransform, one property at a time, leaving
 * opacity to the caller.
 */
#include "layout_editor/LayoutRectData.h"

#include "platform/ui/RectTransform.h"

namespace tb {

void LayoutRectData::Fetch(const RectTransform* rect) {
  if (!rect) return;
  AnchorPosition = rect->anchoredPosition();
  SizeDelta = rect->sizeDelta();
  AnchorMin = rect->anchorMin();
  AnchorMax = rect->anchorMax();
  Pivot = rect->pivot();
  Rotation = rect->eulerAngles();
  Scale = rect->localScale();
}

void LayoutRectData::Apply(RectTransform* rect) const {
  if (!rect) return;
  rect->SetAnchorMin(AnchorMin);
  rect->SetAnchorMax(AnchorMax);
  rect->SetPivot(Pivot);
  rect->SetEulerAngles(Rotation);
  rect->SetLocalScale(Scale);
  // Anchored position and size delta are measured relative to the anchors and pivot, so they are
  // set after them.
  rect->SetAnchoredPosition(AnchorPosition);
  rect->SetSizeDelta(SizeDelta);
}

}  // namespace tb
