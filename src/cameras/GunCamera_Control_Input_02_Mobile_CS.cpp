/*
 * Turns the aim and zoom buttons into the sight mode and zoom input of the gun camera. Switch runs
 * before Zooming, so releasing the aim button ends the drag before the zoom step looks at it.
 */
#include "cameras/GunCamera_Control_Input_02_Mobile_CS.h"

#include "cameras/GunCamera_Control_CS.h"
#include "core/ButtonAnchoredDrag.h"
#include "core/General_Settings_CS.h"
#include "core/Key_Bindings_CS.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(GunCamera_Control_Input_02_Mobile_CS)

void GunCamera_Control_Input_02_Mobile_CS::Get_Input() {
  if (!gunCameraScript) return;
  Switch();
  Zooming();
}

void GunCamera_Control_Input_02_Mobile_CS::Switch() {
  GunCamera_Control_CS& control = *gunCameraScript;
  const bool pressing = Key_Bindings_CS::IsAimButtonPressing;
  if (!isAimButtonDown && pressing) {
    isAimButtonDown = true;
    pressingCount = 0;
  } else if (isAimButtonDown && pressing) {
    if (control.isSightOn()) return;
    // The press frame only resets the count. At 0.1 s per frame the next three held frames bring
    // it to 0.3, and the fourth calls Switch_Mode(1).
    if (pressingCount < kHoldSeconds) pressingCount += Time::deltaTime();
    else control.Switch_Mode(1);
  } else if (isAimButtonDown && !pressing) {
    pressingCount = 0;
    isAimButtonDown = false;
    // Zooming returns early without the sight and could miss the zoom button's release, so its
    // latch and last input are cleared here.
    isZoomButtonDown = false;
    control.zoomInput = 0;
    control.Switch_Mode(0);
  }
}

void GunCamera_Control_Input_02_Mobile_CS::Zooming() {
  GunCamera_Control_CS* control = gunCameraScript.get();
  if (!control || !control->isSightOn()) return;
  const ButtonDragStep step =
      ButtonAnchoredDrag::Update(Key_Bindings_CS::IsZoomButtonPressing, isZoomButtonDown, fingerID, previousTouchPos);
  if (step.writesInput()) control->zoomInput = step.SignScaled(General_Settings_CS::gunCameraZoomSensibilityMobile);
}

}  // namespace tb
