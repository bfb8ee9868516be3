#pragma once
// Lock controls of the battle HUD for the player's tank: on-screen buttons call Lock_Left,
// Lock_Right, Lock_Centre and Lock_Off (each passes on to the player's Aiming_Control_CS), and
// the Tab key cycles the lock to the right (with a shift key held, to the left). The player's
// aiming control is the last started one of a player's tank that is not computer-driven.
#include "platform/object/Component.h"

namespace tb {

class Aiming_Control_CS;

class Aiming_Lock_Buttons_CS : public Component {
  TB_COMPONENT(Aiming_Lock_Buttons_CS, Component)
 public:
  // Reads the Tab key.
  void Update() override;

  void Lock_Left();
  void Lock_Right();
  void Lock_Centre();
  void Lock_Off();

  // The player's aiming control, or null.
  static Aiming_Control_CS* PlayerAiming();
};

}  // namespace tb
