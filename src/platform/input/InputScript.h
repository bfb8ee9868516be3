#pragma once
// An input script: pointer and key actions at given times, played by the input system.
//
//   {"actions": [{"at": 0.5, "down": "Button_Fire"},            // widget name or path, or [x, y]
//                {"at": 0.5, "down": [200, 300], "finger": 1},
//                {"at": 0.6, "move": [40, 0], "finger": 1, "over": 0.5},
//                {"at": 1.2, "up": 1},
//                {"at": 2.0, "tap": "Panel_Lock"},               // down now, up next frame
//                {"at": 3.0, "key_down": "tab"}, {"at": 3.1, "key_up": "tab"},
//                {"at": 4.0, "screenshot": "shot.png"},
//                {"at": 5.0, "quit": true}]}
//
// `at` counts unscaled seconds since the program started (headless: frames x frame time). A
// widget's pointer goes to the centre of its rectangle on the screen. Fingers default to 0.
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"
#include "platform/math/Types.h"

namespace tb {

enum class ScriptVerb { Down, Move, Up, Tap, KeyDown, KeyUp, Screenshot, Quit };

struct ScriptAction {
  double at = 0;         // seconds
  ScriptVerb verb = ScriptVerb::Quit;
  int index = 0;         // position in the file, for messages
  int finger = 0;
  std::string widget;    // Down, Tap: object name or path; empty when a point is given
  Vector2 point{0, 0};   // Down, Tap: pixels (y up); Move: the total movement in pixels
  double over = 0;       // Move: seconds the movement is spread over
  int keyCode = 0;       // KeyDown, KeyUp
  std::string text;      // KeyDown, KeyUp: the key name; Screenshot: the file
};

struct InputScript {
  std::string file;
  std::vector<ScriptAction> actions;  // sorted by `at`, equal times in file order

  // Errors name the file, the action index and the field, one line each.
  static Result<InputScript> Parse(std::string_view json, std::string_view file);
  static Result<InputScript> Load(const std::string& path);
};

const char* VerbName(ScriptVerb verb);

}  // namespace tb
