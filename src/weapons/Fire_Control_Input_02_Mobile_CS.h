#pragma once
// The touch trigger of the fire control (player's tank), read once per frame while the gun is
// loaded: the fire control fires while held; pressing the aim control arms a shot that fires
// when the aim control is let go (at once, or as soon as the gun is loaded again).
#include "core/Fire_Control_Input_00_Base_CS.h"

namespace tb {

class Fire_Control_Input_02_Mobile_CS : public Fire_Control_Input_00_Base_CS {
  TB_COMPONENT(Fire_Control_Input_02_Mobile_CS, Fire_Control_Input_00_Base_CS)
 public:
  // Run-time state.
  bool isAimButtonDown = false;

  void Get_Input() override;
};

}  // namespace tb
