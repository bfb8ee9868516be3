#pragma once
// Base of the input variants of the aiming control (Aiming_Control_CS): the aiming control calls Prepare once from its
// start step, then Get_Input once per frame for the player's tank. Every variant of the family derives from this class;
// the base itself reads nothing.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Aiming_Control_CS;

class Aiming_Control_Input_00_Base_CS : public Component {
  TB_COMPONENT(Aiming_Control_Input_00_Base_CS, Component)
 public:
  // control: the Aiming_Control_CS that owns this variant. The base stores nothing; the touch variant
  // keeps it in aimingScript.
  virtual void Prepare(Component* control) {}
  virtual void Get_Input() {}

  // Run-time state.
  Ref<Aiming_Control_CS> aimingScript;  // back reference, set by variants that need it
  Vector3 screenCenter{0, 0, 0};        // not used by the battle
};

}  // namespace tb
