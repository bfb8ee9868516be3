#pragma once
// The computer player's trigger. The fire control (on the cannon node) calls Get_Input each frame
// while the gun is loaded; nothing happens while the AI does not see its target (detectFlag).
// The gun fires after 0.2 s of the turret and the gun both on target with a clear line of fire
// (the muzzle's canAim, granted by the AI). Every shot, every 2 s of failing to come on target
// and every second of a blocked line draws a new random aim offset, so shots scatter and a
// blocked aim is tried at another point of the target; the AI's aimSpread widens each new
// offset by the range and the target's speed. Timers count scaled frame time. Each shot is
// traced ("ai_shot": tank, target, range, target position and speed).
#include "core/Fire_Control_Input_00_Base_CS.h"

namespace tb {

class AI_Control_CS;
class Aiming_Control_CS;
class Cannon_Control_CS;
class Turret_Control_CS;

class Fire_Control_Input_99_AI_CS : public Fire_Control_Input_00_Base_CS {
  TB_COMPONENT(Fire_Control_Input_99_AI_CS, Fire_Control_Input_00_Base_CS)
 public:
  // Seconds on target with a clear line before a shot; seconds off target, and of a blocked
  // line, before a new offset.
  static constexpr float aimingTime = 0.2f;
  static constexpr float waitingTime = 2.0f;
  static constexpr float obstacleTime = 1.0f;

  // Stores the fire control, then finds the turret drive on this object or above it and the
  // gun drive on this object.
  void Prepare(Component* control) override;
  void Get_Input() override;

  // Run-time state.
  Ref<Turret_Control_CS> turretScript;
  Ref<Cannon_Control_CS> cannonScript;
  float obstacleCount = 0;  // s the line of fire has been blocked
  float waitingCount = 0;   // s the turret or gun has not been on target
  float aimingCount = 0;    // s on target with a clear line

 private:
  // AI_Random_Offset, then the AI's spread on top.
  void New_Offset(Aiming_Control_CS* aiming, const AI_Control_CS& ai);
};

}  // namespace tb
