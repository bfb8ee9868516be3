/*
 * Sizes a trigger box by the tank's speed and turns contacts in it into a brake flag and timed
 * escape calls. The trigger callbacks merely record contact; the counting happens in Update, after
 * the box is resized. Get_ID_Script must have supplied the drive before Start, or the component
 * removes itself.
 */
#include "ai/AI_Hand_Control_CS.h"

#include <cmath>

#include "ai/AI_Control_CS.h"
#include "core/ID_Control_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(AI_Hand_Control_CS,
                    .messages = {TB_MESSAGE(AI_Hand_Control_CS, Get_ID_Script), TB_MESSAGE(AI_Hand_Control_CS, Pause)})

void AI_Hand_Control_CS::Start() { Initialize(); }

void AI_Hand_Control_CS::Initialize() {
  thisTransform = &transform();
  gameObject().SetLayer(handLayer);
  if (MeshRenderer* renderer = GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
  if (Collider* collider = GetComponent<Collider>()) collider->SetIsTrigger(true);
  Wheel_Control_CS* drive = wheelControlScript.get();
  if (!drive) {
    log::Error("{}: AI_Hand_Control_CS needs the tank's Wheel_Control_CS (from \"Get_ID_Script\"); the hand is removed",
               gameObject().path());
    Destroy(this);
    return;
  }
  maxScale = drive->maxSpeed;
  currentPos = transform().localPosition();
  initialPosZ = currentPos.z;
  currentScale = transform().localScale();
  Control_Scale();
}

void AI_Hand_Control_CS::Update() {
  Control_Scale();
  Auto_Brake();
}

// Squaring the speed share keeps the reach short at low speed: with maxScale 10, half speed gives
// 10 × 0.25 = 2.5 m, and speeds above the maximum are capped at 10.
void AI_Hand_Control_CS::Control_Scale() {
  const Wheel_Control_CS* drive = wheelControlScript.get();
  if (!drive) return;
  float r = 0;
  if (drive->maxSpeed > 0) {
    const float ratio = drive->currentVelocityMag / drive->maxSpeed;
    r = std::min(ratio * ratio, 1.0f);
  }
  const float length = maxScale * r;
  const float step = lengthStep * maxScale;
  // Lets both end lengths through even when the change is under one step: with maxScale 10 the
  // step is 0.5, so a box at 9.7 would otherwise stay short of 10.
  const bool reachesEnd = (length >= maxScale && appliedLength_ < maxScale) ||
                          (length <= minLength && appliedLength_ > minLength);
  if (appliedLength_ >= 0 && !reachesEnd && std::fabs(length - appliedLength_) < step) return;
  appliedLength_ = std::max(length, minLength);
  currentScale.z = appliedLength_;
  currentPos.z = initialPosZ + 0.5f * appliedLength_;
  transform().SetLocalScale(currentScale);
  transform().SetLocalPosition(currentPos);
}

void AI_Hand_Control_CS::OnTriggerStay(Collider& other) {
  if (isTouching || !other.attachedRigidbody()) return;
  touchCollider = &other;
  isWorking = true;
  isTouching = true;
}

void AI_Hand_Control_CS::OnTriggerExit(Collider& other) { isTouching = false; }

// Contact of 1.5 s holds the brake for about 1.5 s more. Past touchTime the counter restarts from
// zero with the brake still on, so lasting contact asks for an escape again and again.
void AI_Hand_Control_CS::Auto_Brake() {
  if (!isWorking) return;
  const float dt = Time::deltaTime();
  if (isTouching && !touchCollider) {
    isTouching = false;  // the touched body was removed
  } else if (isTouching) {
    touchCount += dt;
    if (touchCount > touchTime) {
      touchCount = 0;
      if (AI_Control_CS* ai = aiScript.get()) ai->Escape_From_Stuck();
    }
  } else {
    touchCount -= dt;
    if (touchCount < 0) {
      touchCount = 0;
      isWorking = false;
    }
  }
}

void AI_Hand_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (!idScript) return;
  aiScript = idScript->aiScript;
  wheelControlScript = idScript->wheelControlScript;
}

void AI_Hand_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
