#pragma once
// The desktop variant of the wheel drive's input: no behaviour of its own beyond the base, and never
// chosen (desktop keys press the on-screen buttons instead).
#include "core/Wheel_Control_Input_00_Base_CS.h"

namespace tb {

class Wheel_Control_Input_01_Desktop_CS : public Wheel_Control_Input_00_Base_CS {
  TB_COMPONENT(Wheel_Control_Input_01_Desktop_CS, Wheel_Control_Input_00_Base_CS)
};

}  // namespace tb
