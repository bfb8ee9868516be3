#pragma once
// The desktop variant of the camera zoom's input: no behaviour of its own beyond the base, and never
// chosen (desktop keys press the on-screen buttons instead).
#include "core/Camera_Zoom_Input_00_Base_CS.h"

namespace tb {

class Camera_Zoom_Input_01_Desktop_CS : public Camera_Zoom_Input_00_Base_CS {
  TB_COMPONENT(Camera_Zoom_Input_01_Desktop_CS, Camera_Zoom_Input_00_Base_CS)
};

}  // namespace tb
