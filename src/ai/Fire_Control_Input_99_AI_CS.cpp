/*
 * Decides each frame whether an AI tank that sees its target fires, using three counters for
 * unready mounts, aiming and a blocked line. Both mounts must be ready before the muzzle's canAim
 * is considered. Each counter that runs out asks for a new random aim offset, and only the aiming
 * one also fires.
 */
#include "ai/Fire_Control_Input_99_AI_CS.h"

#include "ai/AI_Control_CS.h"
#include "platform/time/Time.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Cannon_Control_CS.h"
#include "weapons/Fire_Control_CS.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/Turret_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Fire_Control_Input_99_AI_CS)

void Fire_Control_Input_99_AI_CS::Prepare(Component* control) {
  Fire_Control_Input_00_Base_CS::Prepare(control);
  turretScript = GetComponentInParent<Turret_Control_CS>();
  cannonScript = GetComponent<Cannon_Control_CS>();
}

void Fire_Control_Input_99_AI_CS::Get_Input() {
  Fire_Control_CS* fire = fireControlScript.get();
  if (!fire) return;
  const AI_Control_CS* ai = fire->aiScript.get();
  // Losing sight freezes the counters; they resume from the same values.
  if (!ai || !ai->detectFlag) return;
  Aiming_Control_CS* aiming = fire->aimingControlScript.get();
  const Turret_Control_CS* turret = turretScript.get();
  const Cannon_Control_CS* cannon = cannonScript.get();
  const Fire_Spawn_CS* muzzle = fire->fireSpawnScript.get();
  const float dt = Time::deltaTime();

  if (!turret || !cannon || !turret->isReady || !cannon->isReady) {
    // Aiming time has to build up again from zero once the mounts are ready.
    aimingCount = 0;
    waitingCount += dt;
    if (waitingCount > waitingTime) {
      waitingCount = 0;
      if (aiming) aiming->AI_Random_Offset();
    }
    return;
  }
  if (muzzle && muzzle->canAim) {
    obstacleCount = 0;
    aimingCount += dt;
    if (aimingCount > aimingTime) {
      fire->Fire();
      aimingCount = 0;
      if (aiming) aiming->AI_Random_Offset();
    }
    return;
  }
  // aimingCount is kept here, so a brief obstruction pauses the aiming time without restarting it.
  obstacleCount += dt;
  if (obstacleCount > obstacleTime) {
    obstacleCount = 0;
    if (aiming) aiming->AI_Random_Offset();
  }
}

}  // namespace tb
