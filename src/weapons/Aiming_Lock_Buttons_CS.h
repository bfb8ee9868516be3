#pragma once
// Lock controls of the touch controls for the player's tank: on-screen buttons call Lock_Left,
// Lock_Right, Lock_Centre and Lock_Off (each passes on to the player's Aiming_Control_CS), and
// the Tab key cycles the lock to the right (with a shift key held, to the left). The player's
// aiming control is the last started one of a player's tank that is not computer-driven.
//
// Each frame it shows what the player can do: the cycling buttons (cycleControls) only while an
// enemy tank can be locked, the release button (releaseControl) only while one is locked, and
// the lock hint only while nothing is. A locked tank that is destroyed releases the player's
// lock, so the gun does not stay on the wreck.
#include "platform/object/Component.h"

namespace tb {

class Aiming_Control_CS;
class CanvasGroup;

class Aiming_Lock_Buttons_CS : public Component {
  TB_COMPONENT(Aiming_Lock_Buttons_CS, Component)
 public:
  // Per-scene values, each may be absent: groups faded out and let through while hidden.
  Ref<CanvasGroup> cycleControls;
  Ref<CanvasGroup> releaseControl;
  Ref<GameObject> lockHint;

  void VisitFields(FieldVisitor& v) override;
  // Reads the Tab key, releases a lock on a destroyed tank, shows and hides the controls.
  void Update() override;

  void Lock_Left();
  void Lock_Right();
  void Lock_Centre();
  void Lock_Off();

  // The player's aiming control, or null.
  static Aiming_Control_CS* PlayerAiming();
  // Whether an enemy of the aiming control's side is there to lock on (not destroyed).
  static bool AnyTarget(const Aiming_Control_CS& aiming);

 private:
  Ref<Aiming_Control_CS> player_;  // PlayerAiming(), looked up again once it is gone
};

}  // namespace tb
