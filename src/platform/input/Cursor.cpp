/*
 * Keeps the cursor's visibility and lock mode in one shared state, which the accessors read and
 * write and a session reset returns to its defaults.
 */
#include "platform/input/Cursor.h"

#include "platform/input/CursorState.h"
#include "platform/object/SessionStatics.h"

namespace tb {

namespace detail {
CursorState& CursorStateRef() {
  static CursorState s;
  return s;
}
}  // namespace detail

namespace {
// The constant exists for its initialiser, which registers the reset.
const bool kCursorReset = AddSessionStaticReset([] { detail::CursorStateRef() = {}; });
}

bool Cursor::visible() { return detail::CursorStateRef().visible; }
void Cursor::SetVisible(bool visible) { detail::CursorStateRef().visible = visible; }
CursorLockMode Cursor::lockState() { return detail::CursorStateRef().lock; }
void Cursor::SetLockState(CursorLockMode mode) { detail::CursorStateRef().lock = mode; }

}  // namespace tb
