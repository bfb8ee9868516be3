#pragma once
// Base of the input variants of the wheel drive (Wheel_Control_CS): the drive calls Prepare once from its start step,
// then Get_Input once per frame (player's or AI tanks only) before it reads moveAxis. Every variant of the family
// derives from this class; the base itself reads nothing.
#include "platform/object/Component.h"

namespace tb {

class Wheel_Control_CS;

class Wheel_Control_Input_00_Base_CS : public Component {
  TB_COMPONENT(Wheel_Control_Input_00_Base_CS, Component)
 public:
  // control: the Wheel_Control_CS that owns this variant (any other component is refused with an
  // error). Stores it in wheelControlScript.
  virtual void Prepare(Component* control);
  virtual void Get_Input() {}

  // Run-time state.
  Ref<Wheel_Control_CS> wheelControlScript;  // the control, set by Prepare
};

}  // namespace tb
