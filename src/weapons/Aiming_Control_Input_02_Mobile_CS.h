#pragma once
// The touch input of the aiming control (player's tank), read once per frame. Pressing the lock
// control locks on through Touch_Lock at the newest touch; holding the aim control drags the
// aim offsets with the touch that was newest when it was pressed (tracked by its place in the
// touch list), and releasing it snaps the offsets back to zero. Both controls act once per press.
#include "core/Aiming_Control_Input_00_Base_CS.h"
#include "platform/math/Types.h"

namespace tb {

class Aiming_Control_Input_02_Mobile_CS : public Aiming_Control_Input_00_Base_CS {
  TB_COMPONENT(Aiming_Control_Input_02_Mobile_CS, Aiming_Control_Input_00_Base_CS)
 public:
  // Run-time state.
  bool isLockButtonDown = false;
  bool isAimButtonDown = false;
  Vector3 aimingPreviousTouchPos{0.0f};  // screen pixels, z 0
  int aimingFingerID = 0;                // index in the touch list of the dragging touch

  // control: the Aiming_Control_CS served (anything else is refused with an error). Stores it
  // and switches its automatic turning and lead on.
  void Prepare(Component* control) override;
  // Lock handling, then aim handling.
  void Get_Input() override;
};

}  // namespace tb
