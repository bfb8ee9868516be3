#pragma once
// Base of the input variants of the gun camera (GunCamera_Control_CS): the gun camera calls Prepare once from its start
// step, then Get_Input once per frame. Every variant of the family derives from this class; the base itself reads
// nothing.
#include "platform/object/Component.h"

namespace tb {

class GunCamera_Control_CS;

class GunCamera_Control_Input_00_Base_CS : public Component {
  TB_COMPONENT(GunCamera_Control_Input_00_Base_CS, Component)
 public:
  // control: the GunCamera_Control_CS that owns this variant (any other component is refused with an
  // error). Stores it in gunCameraScript.
  virtual void Prepare(Component* control);
  virtual void Get_Input() {}

  // Run-time state.
  Ref<GunCamera_Control_CS> gunCameraScript;  // the control, set by Prepare
};

}  // namespace tb
