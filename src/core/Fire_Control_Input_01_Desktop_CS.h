#pragma once
// The desktop variant of the fire control's input: no behaviour of its own beyond the base, and never
// chosen (desktop keys press the on-screen buttons instead).
#include "core/Fire_Control_Input_00_Base_CS.h"

namespace tb {

class Fire_Control_Input_01_Desktop_CS : public Fire_Control_Input_00_Base_CS {
  TB_COMPONENT(Fire_Control_Input_01_Desktop_CS, Fire_Control_Input_00_Base_CS)
};

}  // namespace tb
