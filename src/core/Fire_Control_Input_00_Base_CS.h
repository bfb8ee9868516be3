#pragma once
// Base of the input variants of the fire control (Fire_Control_CS): the fire control calls Prepare once from its start
// step, then Get_Input once per frame while the gun is loaded (player's or AI tanks only); a variant fires by calling
// the control's Fire. Every variant of the family derives from this class; the base itself reads nothing.
#include "platform/object/Component.h"

namespace tb {

class Fire_Control_CS;

class Fire_Control_Input_00_Base_CS : public Component {
  TB_COMPONENT(Fire_Control_Input_00_Base_CS, Component)
 public:
  // control: the Fire_Control_CS that owns this variant (any other component is refused with an
  // error). Stores it in fireControlScript.
  virtual void Prepare(Component* control);
  virtual void Get_Input() {}

  // Run-time state.
  Ref<Fire_Control_CS> fireControlScript;  // the control, set by Prepare
};

}  // namespace tb
