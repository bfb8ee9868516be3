#pragma once
// Touch input of the camera pivot: while the camera button is held, the horizontal movement of
// the finger that pressed it turns the yaw (cameraRotationSensibilityMobile degrees per pixel
// per physics step); releasing the button stops the turn. The elevation stays as it is.
#include "core/Camera_Rotate_Input_00_Base_CS.h"
#include "platform/math/Types.h"

namespace tb {

class Camera_Rotate_Input_02_Mobile_CS : public Camera_Rotate_Input_00_Base_CS {
  TB_COMPONENT(Camera_Rotate_Input_02_Mobile_CS, Camera_Rotate_Input_00_Base_CS)
 public:
  // Run-time state of the button-anchored drag.
  bool isCameraButtonDown = false;
  Vector2 previousTouchPos{0.0f};
  int fingerID = 0;

  void Get_Input() override;
};

}  // namespace tb
