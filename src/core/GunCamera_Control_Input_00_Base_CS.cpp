/*
 * Checks and stores the gun camera that a sight input variant serves.
 */
#include "core/GunCamera_Control_Input_00_Base_CS.h"

#include "core/ClassLookup.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(GunCamera_Control_Input_00_Base_CS)

void GunCamera_Control_Input_00_Base_CS::Prepare(Component* control) {
  // The test fails for null as well; the error is logged and gunCameraScript stays unchanged,
  // empty if it was never set.
  if (!ClassLookup::IsA(control, "GunCamera_Control_CS")) {
    log::Error("{}: GunCamera_Control_Input_00_Base_CS.Prepare needs the GunCamera_Control_CS it serves",
               gameObject().path());
    return;
  }
  gunCameraScript = ClassLookup::As<GunCamera_Control_CS>(control, "GunCamera_Control_CS");
}

}  // namespace tb
