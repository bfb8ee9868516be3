/*
 * Forwards pointer presses and drags to a bl_LayoutMark, which does the actual selecting and
 * moving.
 */
#include "layout_editor/bl_MarkInput.h"

#include "layout_editor/bl_LayoutMark.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_MarkInput)

void bl_MarkInput::VisitFields(FieldVisitor& v) { v.Field("layoutMark", layoutMark); }

void bl_MarkInput::Awake() {
  if (!layoutMark) layoutMark = GetComponentInParent<bl_LayoutMark>();
}

void bl_MarkInput::OnPointerDown(PointerEventData& e) {
  // Searched again in case Awake found no mark, for example because this object was parented
  // later; without one the press is ignored.
  if (!layoutMark) layoutMark = GetComponentInParent<bl_LayoutMark>();
  if (bl_LayoutMark* mark = layoutMark.get()) mark->Selected();
}

void bl_MarkInput::OnDrag(PointerEventData& e) {
  if (!layoutMark) layoutMark = GetComponentInParent<bl_LayoutMark>();
  if (bl_LayoutMark* mark = layoutMark.get()) mark->Move(e.delta);
}

}  // namespace tb
