/*
 * Checks and stores the camera zoom that a zoom input variant serves.
 */
#include "core/Camera_Zoom_Input_00_Base_CS.h"

#include "core/ClassLookup.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Zoom_Input_00_Base_CS)

void Camera_Zoom_Input_00_Base_CS::Prepare(Component* control) {
  // A null control fails this test too; after the error cameraZoomScript is left as it was.
  if (!ClassLookup::IsA(control, "Camera_Zoom_CS")) {
    log::Error("{}: Camera_Zoom_Input_00_Base_CS.Prepare needs the Camera_Zoom_CS it serves", gameObject().path());
    return;
  }
  cameraZoomScript = ClassLookup::As<Camera_Zoom_CS>(control, "Camera_Zoom_CS");
}

}  // namespace tb
