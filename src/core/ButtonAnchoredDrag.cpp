/*
 * Tracks the finger that pressed an on-screen button and reports its sideways movement. The
 * caller's latch and the button state select the phase of each frame, while the finger id and
 * position passed by reference carry the drag from one call to the next.
 */
#include "core/ButtonAnchoredDrag.h"

namespace tb {

float ButtonDragStep::SignScaled(float sensibility) const {
  if (phase != Phase::Held || deltaX == 0) return 0;
  return deltaX > 0 ? sensibility : -sensibility;
}

ButtonDragStep ButtonAnchoredDrag::Update(bool isButtonPressing, bool& ioLatch, int& ioFingerID,
                                          Vector2& ioPreviousTouchPos, std::span<const Touch> touches) {
  ButtonDragStep step;
  if (!ioLatch && isButtonPressing) {
    ioLatch = true;
    step.phase = ButtonDragStep::Phase::Pressed;
    if (!touches.empty()) {
      ioFingerID = touches.back().fingerId;
      // Gives the first held frame its starting point; otherwise it would measure from where an
      // earlier drag ended.
      ioPreviousTouchPos = touches.back().position;
    }
  } else if (ioLatch && isButtonPressing) {
    step.phase = ButtonDragStep::Phase::Held;
    const Touch* anchored = nullptr;
    for (const Touch& t : touches)
      if (t.fingerId == ioFingerID) anchored = &t;
    if (anchored) {
      step.touchFound = true;
      // A finger going from x 300 to 312 gives 12; resting there next frame gives 0, as the stored
      // position moved along.
      step.deltaX = anchored->position.x - ioPreviousTouchPos.x;
      ioPreviousTouchPos = anchored->position;
    }
  } else if (ioLatch && !isButtonPressing) {
    ioLatch = false;
    step.phase = ButtonDragStep::Phase::Released;
  }
  return step;
}

ButtonDragStep ButtonAnchoredDrag::Update(bool isButtonPressing, bool& ioLatch, int& ioFingerID,
                                          Vector2& ioPreviousTouchPos) {
  return Update(isButtonPressing, ioLatch, ioFingerID, ioPreviousTouchPos, Input::touches());
}

}  // namespace tb
