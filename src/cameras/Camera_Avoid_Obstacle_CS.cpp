/*
 * Moves the camera along its pivot's local x axis so that obstacles do not hide the followed tank.
 * Start takes the boom length from the scene; after that each physics step lets Avoid_Obstacle
 * choose targetDistance and Move carry currentDistance towards it. The two modes are told apart by
 * isAvoidingObstacle, and storedDistance has a meaning while that flag is set. Nothing runs until
 * Get_Target has supplied a tank.
 */
#include "cameras/Camera_Avoid_Obstacle_CS.h"

#include "core/General_Settings_CS.h"
#include "core/Layer_Settings_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Avoid_Obstacle_CS, .messages = {TB_MESSAGE(Camera_Avoid_Obstacle_CS, Get_Target),
                                                           TB_MESSAGE(Camera_Avoid_Obstacle_CS, Pause)})

void Camera_Avoid_Obstacle_CS::VisitFields(FieldVisitor& v) { v.Field("mainCamera", mainCamera); }

void Camera_Avoid_Obstacle_CS::Awake() {
  instance = this;
  hits_.reserve(16);
}

void Camera_Avoid_Obstacle_CS::Start() {
  if (!mainCamera) mainCamera = GetComponent<Camera>();
  if (!mainCamera || !mainCamera->transform().parent()) {
    log::Error("{}: Camera_Avoid_Obstacle_CS needs a Camera (on its object or in mainCamera) below the pivot",
               gameObject().path());
    Destroy(this);
    return;
  }
  thisTransform = &mainCamera->transform();
  parentTransform = thisTransform->parent();
  currentLocalPos = thisTransform->localPosition();
  // Equal lengths leave Move with nothing to do until an obstacle changes the target.
  currentDistance = targetDistance = currentLocalPos.x;
}

void Camera_Avoid_Obstacle_CS::FixedUpdate() {
  Camera* camera = mainCamera.get();
  if (!camera || !camera->enabled() || !targetRoot || !thisTransform || !parentTransform) return;
  Avoid_Obstacle();
  Move();
}

void Camera_Avoid_Obstacle_CS::Avoid_Obstacle() {
  const Vector3 origin = parentTransform->position();
  const Vector3 direction = thisTransform->position() - origin;
  // The extra metre keeps an obstacle in reach once the boom has been pulled in to it: with the
  // hit and the boom both at 5, the ray is 6 long and still finds it, so the boom does not swing
  // out again.
  const float length = thisTransform->localPosition().x + 1;
  Physics::RaycastAll(origin, direction, hits_, length, static_cast<LayerMask>(Layer_Settings_CS::Layer_Mask));

  const Transform* ownRoot = targetRoot.get();
  const RaycastHit* obstacle = nullptr;
  for (const RaycastHit& hit : hits_) {
    // A hit without a transform counts as an obstacle. The first hit that passes is taken, so the
    // choice depends on the order of hits_.
    if (hit.transform && &hit.transform->root() == ownRoot) continue;
    obstacle = &hit;
    break;
  }

  const float minDist = General_Settings_CS::cameraAvoidMinDist;
  const float maxDist = General_Settings_CS::cameraAvoidMaxDist;
  if (!obstacle) {
    if (isAvoidingObstacle) {
      isAvoidingObstacle = false;
      targetDistance = storedDistance;
    }
  } else if (isAvoidingObstacle) {
    // An obstacle at or beyond the stored length leaves the target as it was.
    if (obstacle->distance < storedDistance) targetDistance = Clamp(obstacle->distance, minDist, maxDist);
  } else {
    // Sightings shorter than the lag add up; the count restarts only once the boom moves in.
    hittingTime += Time::fixedDeltaTime();
    if (hittingTime > General_Settings_CS::cameraAvoidLag) {
      hittingTime = 0;
      isAvoidingObstacle = true;
      storedDistance = currentDistance;
      targetDistance = Clamp(obstacle->distance, minDist, maxDist);
    }
  }
}

void Camera_Avoid_Obstacle_CS::Move() {
  if (currentDistance == targetDistance) return;
  // MoveTowards does not overshoot, so the equality test above ends the movement.
  currentDistance =
      MoveTowards(currentDistance, targetDistance, General_Settings_CS::cameraAvoidMoveSpeed * Time::fixedDeltaTime());
  thisTransform->SetLocalPosition(Vector3(currentDistance, currentLocalPos.y, currentLocalPos.z));
}

void Camera_Avoid_Obstacle_CS::Get_Target(Transform* target) {
  if (target) targetRoot = &target->root();
  else targetRoot.Reset();
}

void Camera_Avoid_Obstacle_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
