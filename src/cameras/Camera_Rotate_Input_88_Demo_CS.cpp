/*
 * Feeds the pivot a constant yaw and a swinging elevation without any user input, as raw values
 * that Camera_Rotate_CS::Update scales afterwards.
 */
#include "cameras/Camera_Rotate_Input_88_Demo_CS.h"

#include <cmath>

#include "cameras/Camera_Rotate_CS.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Rotate_Input_88_Demo_CS)

void Camera_Rotate_Input_88_Demo_CS::Get_Input() {
  Camera_Rotate_CS* control = cameraRotateScript.get();
  if (!control) return;
  control->rotationInput.y = 0.1f;
  // One full swing takes 2π / 0.5, about 12.6 seconds.
  control->rotationInput.z = std::sin(Time::time() * 0.5f) * 0.1f;
}

}  // namespace tb
