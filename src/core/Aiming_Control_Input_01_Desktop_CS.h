#pragma once
// The desktop variant of the aiming control's input: no behaviour of its own beyond the base, and never
// chosen (desktop keys press the on-screen buttons instead).
#include "core/Aiming_Control_Input_00_Base_CS.h"

namespace tb {

class Aiming_Control_Input_01_Desktop_CS : public Aiming_Control_Input_00_Base_CS {
  TB_COMPONENT(Aiming_Control_Input_01_Desktop_CS, Aiming_Control_Input_00_Base_CS)
};

}  // namespace tb
