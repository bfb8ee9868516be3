/*
 * Polls the platform input with whatever key code quitKeyCode holds at the call.
 */
#include "core/Key_Bindings_CS.h"

#include "platform/input/Input.h"

namespace tb {

bool Key_Bindings_CS::IsQuitKeyDown() { return Input::GetKeyDown(quitKeyCode); }

}  // namespace tb
