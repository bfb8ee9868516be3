/*
 * Ties an input variant to its wheel drive: Prepare checks the component's class by name before
 * storing it.
 */
#include "core/Wheel_Control_Input_00_Base_CS.h"

#include "core/ClassLookup.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(Wheel_Control_Input_00_Base_CS)

void Wheel_Control_Input_00_Base_CS::Prepare(Component* control) {
  if (!ClassLookup::IsA(control, "Wheel_Control_CS")) {
    log::Error("{}: Wheel_Control_Input_00_Base_CS.Prepare needs the Wheel_Control_CS it serves", gameObject().path());
    // A refused call leaves wheelControlScript as it was, so it stays unset if no earlier call
    // succeeded.
    return;
  }
  wheelControlScript = ClassLookup::As<Wheel_Control_CS>(control, "Wheel_Control_CS");
}

}  // namespace tb
