#pragma once
// The button-anchored drag of the touch input variants (camera rotation, camera zoom, gun camera
// zoom): the finger that pressed an on-screen button is the one whose horizontal movement counts
// while the button is held, whatever other fingers do. Called once per frame by the variant,
// which owns the state (its latch, fingerID and previousTouchPos fields).
//
//   ButtonDragStep step = ButtonAnchoredDrag::Update(Key_Bindings_CS::IsZoomButtonPressing,
//                                                    isZoomButtonDown, fingerID, previousTouchPos);
//   if (step.writesInput()) zoom->zoomInput = step.Scaled(General_Settings_CS::cameraZoomSensibilityMobile);
#include <span>

#include "platform/input/Input.h"
#include "platform/math/Types.h"

namespace tb {

struct ButtonDragStep {
  enum class Phase {
    Idle,      // latch clear, button not held: nothing happens
    Pressed,   // the press frame: latch set, finger recorded if a touch was there; no input
    Held,      // latch set, button held: deltaX is the anchored finger's movement
    Released,  // the release frame: latch cleared; the input goes to zero
  };
  Phase phase = Phase::Idle;
  // Held: horizontal movement in pixels of the anchored finger since the previous frame
  // (0 when no touch with that finger id is on the screen).
  float deltaX = 0;
  // Held: a touch with the anchored finger id was found.
  bool touchFound = false;

  // The control's input is written this frame (Held or Released).
  bool writesInput() const { return phase == Phase::Held || phase == Phase::Released; }
  // The input to write: deltaX × sensibility while held, 0 on release.
  float Scaled(float sensibility) const { return phase == Phase::Held ? deltaX * sensibility : 0.0f; }
  // ±sensibility by the direction of movement while held (0 when the finger did not move
  // sideways), 0 on release.
  float SignScaled(float sensibility) const;
};

class ButtonAnchoredDrag {
 public:
  // One frame of the drag. Press: the newest touch (last in the list), if any, gives fingerID and
  // previousTouchPos; with no touch both keep their values. Hold: the touch with fingerID (the
  // last one when several match) gives deltaX, and previousTouchPos becomes its position.
  static ButtonDragStep Update(bool isButtonPressing, bool& ioLatch, int& ioFingerID, Vector2& ioPreviousTouchPos,
                               std::span<const Touch> touches);
  // The same over the current frame's touches (Input::touches()).
  static ButtonDragStep Update(bool isButtonPressing, bool& ioLatch, int& ioFingerID, Vector2& ioPreviousTouchPos);
};

}  // namespace tb
