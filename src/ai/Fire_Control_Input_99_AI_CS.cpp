/*
 * Paces the computer gunner's shots and its re-aiming. Prepare finds the two drives; each
 * Get_Input call then settles on one case, drives off target, line clear or line blocked, and adds
 * the frame's time to that case's timer. A timer that runs over starts again from 0 and ends in
 * New_Offset, which shifts the aiming script's targetOffset. The early returns let at most one
 * timer advance per call.
 */
#include "ai/Fire_Control_Input_99_AI_CS.h"

#include "ai/AI_Control_CS.h"
#include "platform/log/Trace.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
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

void Fire_Control_Input_99_AI_CS::New_Offset(Aiming_Control_CS* aiming, const AI_Control_CS& ai) {
  if (!aiming) return;
  aiming->AI_Random_Offset();
  const Rigidbody* target = aiming->targetRigidbody.get();
  const float spread = ai.aimSpread.At(ai.targetDistance, target ? glm::length(target->velocity()) : 0.0f);
  // Written as a negation so that a NaN spread is dropped along with zero and negative ones. A
  // spread of 2 shifts x by up to 2 either way and y by up to 1.
  if (!(spread > 0)) return;
  aiming->targetOffset.x += Random::Range(-spread, spread);
  aiming->targetOffset.y += Random::Range(-0.5f * spread, 0.5f * spread);
}

void Fire_Control_Input_99_AI_CS::Get_Input() {
  Fire_Control_CS* fire = fireControlScript.get();
  if (!fire) return;
  const AI_Control_CS* ai = fire->aiScript.get();
  // While the target is unseen the timers keep their values and later resume from there.
  if (!ai || !ai->detectFlag) return;
  Aiming_Control_CS* aiming = fire->aimingControlScript.get();
  const Turret_Control_CS* turret = turretScript.get();
  const Cannon_Control_CS* cannon = cannonScript.get();
  const Fire_Spawn_CS* muzzle = fire->fireSpawnScript.get();
  const float dt = Time::deltaTime();

  // A missing drive counts as off target, so such a tank never fires. Coming on target does not
  // clear waitingCount, so separate spells off target add up.
  if (!turret || !cannon || !turret->isReady || !cannon->isReady) {
    aimingCount = 0;
    waitingCount += dt;
    if (waitingCount > waitingTime) {
      waitingCount = 0;
      New_Offset(aiming, *ai);
    }
    return;
  }
  if (muzzle && muzzle->canAim) {
    obstacleCount = 0;
    aimingCount += dt;
    if (aimingCount > aimingTime) {
      // Emitted before Fire, so the record holds the target as it stood when the trigger was
      // pulled.
      if (trace::Listening() && aiming) {
        const Transform* target = aiming->targetTransform.get();
        const Rigidbody* body = aiming->targetRigidbody.get();
        trace::Emit("ai_shot", {{"tank", transform().root().gameObject().name()},
                                {"target", target ? target->root().gameObject().name() : std::string()},
                                {"range", target ? glm::length(target->position() - muzzle->transform().position()) : 0.0f},
                                {"position", target ? target->position() : Vector3(0.0f)},
                                {"targetSpeed", body ? glm::length(body->velocity()) : 0.0f}});
      }
      fire->Fire();
      aimingCount = 0;
      New_Offset(aiming, *ai);
    }
    return;
  }
  obstacleCount += dt;
  if (obstacleCount > obstacleTime) {
    obstacleCount = 0;
    New_Offset(aiming, *ai);
  }
}

}  // namespace tb
