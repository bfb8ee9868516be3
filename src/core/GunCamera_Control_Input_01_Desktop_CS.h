#pragma once
// The desktop variant of the gun camera's input: no behaviour of its own beyond the base, and never
// chosen (desktop keys press the on-screen buttons instead).
#include "core/GunCamera_Control_Input_00_Base_CS.h"

namespace tb {

class GunCamera_Control_Input_01_Desktop_CS : public GunCamera_Control_Input_00_Base_CS {
  TB_COMPONENT(GunCamera_Control_Input_01_Desktop_CS, GunCamera_Control_Input_00_Base_CS)
};

}  // namespace tb
