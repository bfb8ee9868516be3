/*
 * Answers the quit key query and clears the button flags, which outlive scenes because they are
 * static.
 */
#include "core/Key_Bindings_CS.h"

#include "platform/input/Input.h"
#include "platform/object/SessionStatics.h"

namespace tb {
namespace {
const bool kButtonsReset = AddSessionStaticReset(&Key_Bindings_CS::ReleaseAllButtons);
}  // namespace

bool Key_Bindings_CS::IsQuitKeyDown() { return Input::GetKeyDown(quitKeyCode); }

void Key_Bindings_CS::ReleaseAllButtons() {
  // A flag added to the struct must be listed here too, or a button held at the end of one session
  // stays pressed in the next.
  for (bool* flag : {&IsForwardButtonPressing, &IsBackwardButtonPressing, &IsLeftButtonPressing, &IsRightButtonPressing,
                     &IsStopButtonPressing, &IsLockButtonPressing, &IsAimButtonPressing, &IsFireButtonPressing,
                     &IsCameraButtonPressing, &IsZoomButtonPressing, &IsPauseButtonPressing})
    *flag = false;
}

}  // namespace tb
