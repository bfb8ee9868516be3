#pragma once
// What the player does, as of the current frame. The input system fills it in the input phase
// (the first step of each frame) from window events or the input script; everything else reads
// it here. Positions are screen pixels with y up from the bottom edge.
#include <span>
#include <string_view>

#include "platform/math/Types.h"

namespace tb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;          // the mouse is finger 0; touch-screen fingers get the lowest free id from 1
  Vector2 position{0, 0};    // pixels, y up
  Vector2 deltaPosition{0, 0};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// An on-screen control pressed or released by a key, mouse or gamepad binding this frame.
// `control` names the widget (object name or path) and stays valid for the frame.
struct ControlEvent {
  std::string_view control;
  bool pressed = true;
};

class Input {
 public:
  // Fingers on the screen in the order they touched down; a lifted finger stays one frame with
  // phase Ended. Valid until the next input phase.
  static std::span<const Touch> touches();
  static int touchCount() { return static_cast<int>(touches().size()); }
  // The touch at index i of touches() (0 <= i < touchCount()).
  static const Touch& GetTouch(int index) { return touches()[size_t(index)]; }

  // Keys by lower-case SDL name ("escape", "tab", "o") or by key code (see KeyCodes.h).
  // Down and Up are true during the frame the key went down or up; GetKey while it is held.
  // Unknown names read as false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool GetKey(int keyCode);
  static bool GetKeyDown(int keyCode);
  static bool GetKeyUp(int keyCode);
  static bool anyKeyDown();

  // The mouse pointer (windowed runs with a mouse over the window).
  static bool mousePresent();
  static Vector2 mousePosition();
  // Buttons 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // Controls pressed and released by bindings this frame, in order (the UI turns them into
  // pointer events on the named widgets).
  static std::span<const ControlEvent> controlEvents();
};

}  // namespace tb
