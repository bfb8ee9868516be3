/*
 * Passes the horizontal drag of the camera button's finger to the pivot as yaw.
 * ButtonAnchoredDrag::Update does the tracking and keeps its state between frames in this
 * component's fields. Camera_Rotate_CS::Update calls Get_Input and scales the result afterwards.
 */
#include "cameras/Camera_Rotate_Input_02_Mobile_CS.h"

#include "cameras/Camera_Rotate_CS.h"
#include "core/ButtonAnchoredDrag.h"
#include "core/General_Settings_CS.h"
#include "core/Key_Bindings_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Rotate_Input_02_Mobile_CS)

void Camera_Rotate_Input_02_Mobile_CS::Get_Input() {
  Camera_Rotate_CS* control = cameraRotateScript.get();
  if (!control) return;
  const ButtonDragStep step = ButtonAnchoredDrag::Update(Key_Bindings_CS::IsCameraButtonPressing, isCameraButtonDown,
                                                         fingerID, previousTouchPos);
  // Release has to clear the input, because Rotate would otherwise keep adding the last value at
  // each step.
  if (step.phase == ButtonDragStep::Phase::Held)
    control->rotationInput.y = step.Scaled(General_Settings_CS::cameraRotationSensibilityMobile);
  else if (step.phase == ButtonDragStep::Phase::Released)
    control->rotationInput = Vector3(0.0f);
}

}  // namespace tb
