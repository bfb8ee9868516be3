/*
 * Forwards pointer events to the touch pad listener, holding a tap's lock press until LateUpdate
 * releases it.
 */
#include "weapons/LockTapPanel.h"

#include "core/Touch_Pad_Event_Listener_CS.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(LockTapPanel)

void LockTapPanel::VisitFields(FieldVisitor& v) { v.Field("tapSlop", tapSlop); }

void LockTapPanel::Awake() {
  listener_ = GetComponentInParent<Touch_Pad_Event_Listener_CS>();
  if (!listener_) log::Error("{}: LockTapPanel finds no Touch_Pad_Event_Listener_CS on it or above", gameObject().path());
}

void LockTapPanel::OnPointerDown(PointerEventData&) {
  if (Touch_Pad_Event_Listener_CS* pad = listener_.get()) pad->CameraButtonDown();
}

void LockTapPanel::OnPointerUp(PointerEventData&) {
  if (Touch_Pad_Event_Listener_CS* pad = listener_.get()) pad->CameraButtonUp();
}

void LockTapPanel::OnPointerClick(PointerEventData& e) {
  Touch_Pad_Event_Listener_CS* pad = listener_.get();
  // The distance is straight-line: with tapSlop 12, a move of (6, 8) is 10 pixels and taps, while
  // (9, 9) is about 12.7 and does not.
  if (!pad || glm::length(e.position - e.pressPosition) > tapSlop) return;
  pad->LockButtonDown();
  lockPressed_ = true;
}

// Releasing here rather than in the click handler leaves the press visible to that frame's
// updates.
void LockTapPanel::LateUpdate() {
  if (!lockPressed_) return;
  lockPressed_ = false;
  if (Touch_Pad_Event_Listener_CS* pad = listener_.get()) pad->LockButtonUp();
}

}  // namespace tb
