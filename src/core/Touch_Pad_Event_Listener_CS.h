#pragma once
// Receives the pointer-down and pointer-up events of the on-screen buttons (wired by name in the
// touch controls template) and keeps one Key_Bindings_CS flag per button: a press operation sets
// its button's flag, the release operation clears it. No fields of its own.
#include "platform/object/Component.h"

namespace tb {

class Touch_Pad_Event_Listener_CS : public Component {
  TB_COMPONENT(Touch_Pad_Event_Listener_CS, Component)
 public:
  void ForwardButtonDown();
  void ForwardButtonUp();
  void BackwardButtonDown();
  void BackwardButtonUp();
  void LeftButtonDown();
  void LeftButtonUp();
  void RightButtonDown();
  void RightButtonUp();
  void StopButtonDown();
  void StopButtonUp();
  void LockButtonDown();
  void LockButtonUp();
  void AimButtonDown();
  void AimButtonUp();
  void FireButtonDown();
  void FireButtonUp();
  void CameraButtonDown();
  void CameraButtonUp();
  void ZoomButtonDown();
  void ZoomButtonUp();
  void PauseButtonDown();
  void PauseButtonUp();
};

}  // namespace tb
