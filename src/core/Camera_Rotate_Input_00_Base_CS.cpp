/*
 * Checks and stores the camera pivot that a rotation input variant serves.
 */
#include "core/Camera_Rotate_Input_00_Base_CS.h"

#include "core/ClassLookup.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Rotate_Input_00_Base_CS)

void Camera_Rotate_Input_00_Base_CS::Prepare(Component* control) {
  // IsA is also false for null, so either way the error is logged and cameraRotateScript keeps its
  // value.
  if (!ClassLookup::IsA(control, "Camera_Rotate_CS")) {
    log::Error("{}: Camera_Rotate_Input_00_Base_CS.Prepare needs the Camera_Rotate_CS it serves", gameObject().path());
    return;
  }
  cameraRotateScript = ClassLookup::As<Camera_Rotate_CS>(control, "Camera_Rotate_CS");
}

}  // namespace tb
