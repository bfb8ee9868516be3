/*
 * Translates event kinds to and from the stable names used in files, using the enum value as the
 * table index.
 */
#include "platform/input/InputEvent.h"

#include <array>

namespace tb {
namespace {
// Entries must keep the order of InputEventKind, because each name is found by its kind's number.
constexpr std::array<std::string_view, kInputEventKinds> kNames = {
    "pointer_down", "pointer_move",   "pointer_up",  "key",         "mouse_button",   "mouse_move",
    "gamepad_button", "gamepad_axis", "release_all", "screen_size", "mouse_presence", "quit"};
}  // namespace

std::string_view InputEventKindName(InputEventKind kind) {
  const size_t i = size_t(kind);
  return i < kNames.size() ? kNames[i] : std::string_view("?");
}

bool InputEventKindFromName(std::string_view name, InputEventKind& out) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      out = InputEventKind(i);
      return true;
    }
  }
  return false;
}

}  // namespace tb
