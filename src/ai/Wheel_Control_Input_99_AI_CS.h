#pragma once
// The computer player's input of the wheel drive: each frame it hands the AI's orders to the
// drive, moveAxis = (turnOrder, speedOrder) of the tank's AI_Control_CS (the drive's aiScript).
// The drive adds this variant by class name when the tank has an AI.
#include "core/Wheel_Control_Input_00_Base_CS.h"

namespace tb {

class Wheel_Control_Input_99_AI_CS : public Wheel_Control_Input_00_Base_CS {
  TB_COMPONENT(Wheel_Control_Input_99_AI_CS, Wheel_Control_Input_00_Base_CS)
 public:
  void Get_Input() override;
};

}  // namespace tb
