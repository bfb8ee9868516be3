#include "core/Key_Bindings_CS.h"

#include "platform/input/Input.h"
#include "platform/object/SessionStatics.h"

namespace tb {
namespace {
const bool kButtonsReset = AddSessionStaticReset([] {
  for (bool* flag : {&Key_Bindings_CS::IsForwardButtonPressing, &Key_Bindings_CS::IsBackwardButtonPressing,
                     &Key_Bindings_CS::IsLeftButtonPressing, &Key_Bindings_CS::IsRightButtonPressing,
                     &Key_Bindings_CS::IsStopButtonPressing, &Key_Bindings_CS::IsLockButtonPressing,
                     &Key_Bindings_CS::IsAimButtonPressing, &Key_Bindings_CS::IsFireButtonPressing,
                     &Key_Bindings_CS::IsCameraButtonPressing, &Key_Bindings_CS::IsZoomButtonPressing,
                     &Key_Bindings_CS::IsPauseButtonPressing})
    *flag = false;
});
}  // namespace

bool Key_Bindings_CS::IsQuitKeyDown() { return Input::GetKeyDown(quitKeyCode); }

}  // namespace tb
