#pragma once
// The lock area over the middle of the screen: a finger that presses it turns the camera as a
// press anywhere else on the free screen does (the camera button's press and release), and a tap
// (lifted within tapSlop pixels of where it went down) is the lock control's press, released
// after that frame's updates, so the touch aiming locks on the tank under the finger. The
// operations go to the touch pad listener (Touch_Pad_Event_Listener_CS) on this object or above.
#include "platform/object/Component.h"
#include "platform/ui/PointerEvents.h"

namespace tb {

class Touch_Pad_Event_Listener_CS;

class LockTapPanel : public Component, public PointerHandler {
  TB_COMPONENT(LockTapPanel, Component)
 public:
  // Per-scene value: screen pixels a finger may move between down and up and still tap.
  float tapSlop = 12;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  // Releases the lock control pressed by a tap in this frame.
  void LateUpdate() override;

  unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  Ref<Touch_Pad_Event_Listener_CS> listener_;
  bool lockPressed_ = false;
};

}  // namespace tb
