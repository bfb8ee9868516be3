#pragma once
// The desktop bindings: which keys, mouse buttons and gamepad inputs press which on-screen
// controls (by object name) or act as which key. Kept as a data asset
// (assets/resources/InputBindings.json):
//
//   {"axisThreshold": 0.5,
//    "bindings": [{"key": "w", "control": "Button_Forward"},
//                 {"mouse": "right", "control": "Button_Aim"},
//                 {"gamepad": "lefty-", "control": "Button_Forward"},
//                 {"gamepad": "back", "pressKey": "tab"}]}
//
// A source is one of "key" (SDL key name), "mouse" ("left", "right", "middle") or "gamepad" (an
// SDL game controller button name such as "a", "dpup", "start", or an axis name with the
// direction that counts: "leftx-", "lefty+", "righttrigger"). A target is "control" (the
// widget's object name or path) or "pressKey" (a key name; gamepads only).
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"

namespace tb {

enum class BindingSource { Key, MouseButton, GamepadButton, GamepadAxis };

struct InputBinding {
  BindingSource source = BindingSource::Key;
  int code = 0;        // key code, mouse button (0 left, 1 right, 2 middle), SDL button or axis
  int axisSign = 1;    // axes: +1 or -1, the direction that holds the binding
  std::string control; // the widget pressed, or empty
  int pressKey = 0;    // the key that acts as held, or 0
  std::string sourceName;  // as written, for messages
};

struct InputBindings {
  std::vector<InputBinding> bindings;
  float axisThreshold = 0.5f;  // an axis holds its binding beyond this fraction of its range

  // Errors name the file, the entry index and the field.
  static Result<InputBindings> Parse(std::string_view json, std::string_view file);
  // Reads the data asset of that name from assets/resources/.
  static Result<InputBindings> Load(std::string_view assetName);
};

// One source as the bindings file names it: a key name ("g", "left ctrl"), or a gamepad button or
// axis ("x", "righttrigger", "leftx-"). False for names that are none, and out is left as it was.
bool ParseKeySource(std::string_view name, InputBinding& out);
bool ParseGamepadSource(std::string_view name, InputBinding& out);
// The name a key or gamepad source is written under in the bindings file (empty for mouse buttons).
std::string SourceFileName(const InputBinding& binding);

}  // namespace tb
