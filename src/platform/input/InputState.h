#pragma once
// The state behind the Input queries, written by the input system (and by tests through it).
#include <cstdint>
#include <vector>

#include "platform/input/Input.h"

namespace tb::detail {

struct TouchSlot {
  Touch touch;
  Vector2 frameStart{0, 0};  // position at the start of this frame
  bool upPending = false;    // lifted in the frame it began: ends next frame
};

struct InputState {
  std::vector<TouchSlot> slots;   // in arrival order
  std::vector<Touch> touches;     // the published copy of slots, rebuilt when they change
  std::vector<int> keysHeld, keysDown, keysUp;
  std::vector<ControlEvent> controlEvents;
  Vector2 mousePosition{0, 0};
  bool mousePresent = false;
  uint32_t mouseHeld = 0, mouseDown = 0, mouseUp = 0;

  void Reset();
};

InputState& InputStateRef();
// The input facility's sources name the one state briefly.
inline InputState& S() { return InputStateRef(); }

}  // namespace tb::detail
