/*
 * Turns button events into lasting state: each operation writes one constant to one static flag of
 * Key_Bindings_CS and does nothing else. Events reach the operations by the names registered in
 * the component definition, and readers look at the flags when they need them, so the two sides
 * share no object. A flag holds the latest event, not a count of presses. Because the flags are
 * static, all instances of the component write the same state.
 */
#include "core/Touch_Pad_Event_Listener_CS.h"

#include "core/Key_Bindings_CS.h"

namespace tb {

// The button wiring finds the operations by these names, so renaming a method means changing the
// wiring as well. A new button needs both its Down and its Up entry here, or its flag could not
// follow the whole press.
TB_DEFINE_COMPONENT(Touch_Pad_Event_Listener_CS,
                    .messages = {TB_MESSAGE(Touch_Pad_Event_Listener_CS, ForwardButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, ForwardButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, BackwardButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, BackwardButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, LeftButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, LeftButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, RightButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, RightButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, StopButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, StopButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, LockButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, LockButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, AimButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, AimButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, FireButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, FireButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, CameraButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, CameraButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, ZoomButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, ZoomButtonUp),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, PauseButtonDown),
                                 TB_MESSAGE(Touch_Pad_Event_Listener_CS, PauseButtonUp)})

void Touch_Pad_Event_Listener_CS::ForwardButtonDown() { Key_Bindings_CS::IsForwardButtonPressing = true; }
// Clears the flag whatever came before: two presses followed by one release leave it false, and a
// release without a press changes nothing.
void Touch_Pad_Event_Listener_CS::ForwardButtonUp() { Key_Bindings_CS::IsForwardButtonPressing = false; }
// Leaves the forward flag alone. With both buttons held both flags are true, and the code that
// reads them has to settle the conflict.
void Touch_Pad_Event_Listener_CS::BackwardButtonDown() { Key_Bindings_CS::IsBackwardButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::BackwardButtonUp() { Key_Bindings_CS::IsBackwardButtonPressing = false; }
// Independent of the driving flags, so forward and left can be true together for a turn while
// moving.
void Touch_Pad_Event_Listener_CS::LeftButtonDown() { Key_Bindings_CS::IsLeftButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::LeftButtonUp() { Key_Bindings_CS::IsLeftButtonPressing = false; }
void Touch_Pad_Event_Listener_CS::RightButtonDown() { Key_Bindings_CS::IsRightButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::RightButtonUp() { Key_Bindings_CS::IsRightButtonPressing = false; }
// Sets its own flag only; a direction button still held keeps its flag true alongside this one.
void Touch_Pad_Event_Listener_CS::StopButtonDown() { Key_Bindings_CS::IsStopButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::StopButtonUp() { Key_Bindings_CS::IsStopButtonPressing = false; }
void Touch_Pad_Event_Listener_CS::LockButtonDown() { Key_Bindings_CS::IsLockButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::LockButtonUp() { Key_Bindings_CS::IsLockButtonPressing = false; }
void Touch_Pad_Event_Listener_CS::AimButtonDown() { Key_Bindings_CS::IsAimButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::AimButtonUp() { Key_Bindings_CS::IsAimButtonPressing = false; }
// The flag stays true for the whole hold, so a reader that wants one action per press has to
// detect the change from false to true itself.
void Touch_Pad_Event_Listener_CS::FireButtonDown() { Key_Bindings_CS::IsFireButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::FireButtonUp() { Key_Bindings_CS::IsFireButtonPressing = false; }
void Touch_Pad_Event_Listener_CS::CameraButtonDown() { Key_Bindings_CS::IsCameraButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::CameraButtonUp() { Key_Bindings_CS::IsCameraButtonPressing = false; }
void Touch_Pad_Event_Listener_CS::ZoomButtonDown() { Key_Bindings_CS::IsZoomButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::ZoomButtonUp() { Key_Bindings_CS::IsZoomButtonPressing = false; }
// Does not pause anything and does not toggle: a second press writes true again, just like the
// first.
void Touch_Pad_Event_Listener_CS::PauseButtonDown() { Key_Bindings_CS::IsPauseButtonPressing = true; }
void Touch_Pad_Event_Listener_CS::PauseButtonUp() { Key_Bindings_CS::IsPauseButtonPressing = false; }

}  // namespace tb
