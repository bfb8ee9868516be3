/*
 * Turns the two button flags of Key_Bindings_CS and the touch list into a lock call and aim
 * offsets on the served Aiming_Control_CS. Prepare has to succeed first, since Get_Input returns
 * at once while no control is stored. Each flag is compared with a remembered copy, which
 * separates the frame of a press or release from the frames in between.
 */
#include "weapons/Aiming_Control_Input_02_Mobile_CS.h"

#include "core/General_Settings_CS.h"
#include "core/Key_Bindings_CS.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "weapons/Aiming_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Aiming_Control_Input_02_Mobile_CS)

void Aiming_Control_Input_02_Mobile_CS::Prepare(Component* control) {
  auto* aiming = dynamic_cast<Aiming_Control_CS*>(control);
  // The cast also yields null for a null argument, so that case logs the same error and leaves
  // aimingScript as it was.
  if (!aiming) {
    log::Error("{}: Aiming_Control_Input_02_Mobile_CS.Prepare needs the Aiming_Control_CS it serves",
               gameObject().path());
    return;
  }
  aimingScript = aiming;
  aiming->useAutoTurn = true;
  aiming->useAutoLead = true;
}

void Aiming_Control_Input_02_Mobile_CS::Get_Input() {
  Aiming_Control_CS* aiming = aimingScript.get();
  if (!aiming) return;
  const int count = Input::touchCount();

  if (Key_Bindings_CS::IsLockButtonPressing && !isLockButtonDown) {
    // Set even when there is no touch, so such a press is used up and does not lock later while
    // the button stays held.
    isLockButtonDown = true;
    if (count > 0) {
      const Vector2 p = Input::GetTouch(count - 1).position;
      aiming->Touch_Lock(Vector3(p.x, p.y, 0));
    }
  } else if (!Key_Bindings_CS::IsLockButtonPressing && isLockButtonDown) {
    isLockButtonDown = false;
  }

  if (Key_Bindings_CS::IsAimButtonPressing) {
    if (!isAimButtonDown) {
      isAimButtonDown = true;
      // With three touches the index is 2. With none it is -1, which fails the range check below,
      // so that press never drags.
      aimingFingerID = count - 1;
      if (count > 0) {
        const Vector2 p = Input::GetTouch(aimingFingerID).position;
        aimingPreviousTouchPos = Vector3(p.x, p.y, 0);
      }
    } else if (aimingFingerID >= 0 && aimingFingerID < count) {
      const Vector2 p = Input::GetTouch(aimingFingerID).position;
      const float s = General_Settings_CS::aimingSensibilityMobile;
      // Adds only the movement since the previous frame: 10 pixels at a sensibility of 0.1 add 1
      // to the offset.
      aiming->adjustAngle.x += (p.x - aimingPreviousTouchPos.x) * s;
      aiming->adjustAngle.y += (p.y - aimingPreviousTouchPos.y) * s;
      aimingPreviousTouchPos = Vector3(p.x, p.y, 0);
    }
  } else if (isAimButtonDown) {
    isAimButtonDown = false;
    aiming->adjustAngle = Vector3(0.0f);
  }
}

}  // namespace tb
