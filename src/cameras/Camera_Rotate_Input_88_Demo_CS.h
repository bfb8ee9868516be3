#pragma once
// Demo input of the camera pivot: every frame a slow yaw (0.1 degrees per physics step) and an
// elevation that rocks with sin(0.5 × scaled seconds since start) × 0.1, so the camera circles
// the tank on its own.
#include "core/Camera_Rotate_Input_00_Base_CS.h"

namespace tb {

class Camera_Rotate_Input_88_Demo_CS : public Camera_Rotate_Input_00_Base_CS {
  TB_COMPONENT(Camera_Rotate_Input_88_Demo_CS, Camera_Rotate_Input_00_Base_CS)
 public:
  void Get_Input() override;
};

}  // namespace tb
