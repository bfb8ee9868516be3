/*
 * Checks and stores the fire control that a firing input variant serves.
 */
#include "core/Fire_Control_Input_00_Base_CS.h"

#include "core/ClassLookup.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(Fire_Control_Input_00_Base_CS)

void Fire_Control_Input_00_Base_CS::Prepare(Component* control) {
  // Null and components of another class both end here, with an error and fireControlScript
  // unchanged.
  if (!ClassLookup::IsA(control, "Fire_Control_CS")) {
    log::Error("{}: Fire_Control_Input_00_Base_CS.Prepare needs the Fire_Control_CS it serves", gameObject().path());
    return;
  }
  fireControlScript = ClassLookup::As<Fire_Control_CS>(control, "Fire_Control_CS");
}

}  // namespace tb
