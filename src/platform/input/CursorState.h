/*
 * Defines the record behind Cursor's accessors, which starts visible and unlocked.
 */
#pragma once
#include "platform/input/Cursor.h"

namespace tb::detail {
struct CursorState {
  bool visible = true;
  CursorLockMode lock = CursorLockMode::None;
};
CursorState& CursorStateRef();
}  // namespace tb::detail
