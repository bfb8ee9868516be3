#pragma once
// One thing that entered the input phase, as the input system applied it: a pointer, key, mouse or
// gamepad change, or a change of the screen, of the mouse's presence, a release of everything held
// (focus lost, gamepad unplugged) or a request to quit. A frame's list of these, applied again in
// the same order at the start of a frame, gives that frame exactly the same input state.
#include <cstdint>
#include <string_view>

#include "platform/math/Types.h"

namespace tb {

enum class InputEventKind : uint8_t {
  PointerDown,    // id: finger; position
  PointerMove,    // id: finger; position
  PointerUp,      // id: finger
  Key,            // id: key code; down
  MouseButton,    // id: button (0 left, 1 right, 2 middle); down; position
  MouseMove,      // position
  GamepadButton,  // id: SDL button; down
  GamepadAxis,    // id: SDL axis; value -1..1
  ReleaseAll,     // every held key, button and axis lets go
  ScreenSize,     // id: width, value: height (pixels)
  MousePresence,  // down: the mouse is over the window
  Quit,           // the window closed or a script asked to quit
};
inline constexpr int kInputEventKinds = int(InputEventKind::Quit) + 1;

struct InputEvent {
  InputEventKind kind = InputEventKind::Quit;
  int id = 0;
  bool down = false;
  float value = 0;
  Vector2 position{0, 0};  // pixels, y up
  bool operator==(const InputEvent&) const = default;
};

// "pointer_down", "key", ... (stable names for files).
std::string_view InputEventKindName(InputEventKind kind);
// False for a name that is none of them.
bool InputEventKindFromName(std::string_view name, InputEventKind& out);

}  // namespace tb
