/*
 * Turns the aim and fire button states into calls of Fire, with isAimButtonDown remembering an aim
 * press that still awaits its release.
 */
#include "weapons/Fire_Control_Input_02_Mobile_CS.h"

#include "core/Key_Bindings_CS.h"
#include "weapons/Fire_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Fire_Control_Input_02_Mobile_CS)

void Fire_Control_Input_02_Mobile_CS::Get_Input() {
  Fire_Control_CS* control = fireControlScript.get();
  if (!control) return;
  const bool aim = Key_Bindings_CS::IsAimButtonPressing;
  const bool fire = Key_Bindings_CS::IsFireButtonPressing;
  if (!isAimButtonDown) {
    // A new aim press only arms; a fire button held in the same poll has to wait for the next one.
    if (aim) isAimButtonDown = true;
    else if (fire) control->Fire();
  } else if (!aim) {
    isAimButtonDown = false;
    control->Fire();
  } else if (fire) {
    control->Fire();
  }
}

}  // namespace tb
