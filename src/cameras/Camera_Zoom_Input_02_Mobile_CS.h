#pragma once
// Touch input of the rig's zoom: while the zoom button is held, the horizontal movement of the
// finger that pressed it zooms (cameraZoomSensibilityMobile per pixel: right widens the view,
// left narrows it); releasing the button stops the zoom.
#include "core/Camera_Zoom_Input_00_Base_CS.h"
#include "platform/math/Types.h"

namespace tb {

class Camera_Zoom_Input_02_Mobile_CS : public Camera_Zoom_Input_00_Base_CS {
  TB_COMPONENT(Camera_Zoom_Input_02_Mobile_CS, Camera_Zoom_Input_00_Base_CS)
 public:
  // Run-time state of the button-anchored drag.
  bool isZoomButtonDown = false;
  Vector2 previousTouchPos{0.0f};
  int fingerID = 0;

  void Get_Input() override;
};

}  // namespace tb
