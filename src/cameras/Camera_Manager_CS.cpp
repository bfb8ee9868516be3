/*
 * Carries the camera rig along with the followed hull and is the place where a new target is
 * announced to the rest of the rig. Set_Follow_Target stores the target for Follow, which
 * LateUpdate then runs every frame, and passes the change on to the pivot and the obstacle
 * avoidance through their instances. Without a target the root stays where it is.
 */
#include "cameras/Camera_Manager_CS.h"

#include "cameras/Camera_Avoid_Obstacle_CS.h"
#include "cameras/Camera_Rotate_CS.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Manager_CS, .messages = {TB_MESSAGE(Camera_Manager_CS, Control_Main_Camera),
                                                    TB_MESSAGE(Camera_Manager_CS, Pause)})

void Camera_Manager_CS::VisitFields(FieldVisitor& v) { v.Field("mainCamera", mainCamera); }

void Camera_Manager_CS::Awake() {
  instance = this;
  thisTransform = &transform();
  if (!mainCamera) mainCamera = GetComponentInChildren<Camera>(true);
  if (mainCamera) mainCamera->SetEnabled(true);
  else log::Warning("{}: Camera_Manager_CS has no camera below the rig", gameObject().path());
}

void Camera_Manager_CS::LateUpdate() { Follow(); }

void Camera_Manager_CS::Follow() {
  Transform* target = targetTranform.get();
  if (!target || !thisTransform) return;
  // The offset runs along the world's y axis, so a tilted hull does not shift the rig sideways.
  thisTransform->SetPosition(target->position() + Vector3(0, 1, 0) * offset);
}

void Camera_Manager_CS::Set_Follow_Target(Transform* target, float newOffset) {
  targetTranform = target;
  offset = newOffset;
  if (target && thisTransform) {
    // Only the yaw is replaced; the root keeps its own x and z angles.
    Vector3 angles = thisTransform->eulerAngles();
    angles.y = target->eulerAngles().y;
    thisTransform->SetEulerAngles(angles);
  }
  if (Camera_Rotate_CS* rotate = Camera_Rotate_CS::instance.get()) rotate->Reset();
  // A null target is passed on too: it clears targetRoot, which stops the avoidance.
  if (Camera_Avoid_Obstacle_CS* avoid = Camera_Avoid_Obstacle_CS::instance.get()) avoid->Get_Target(target);
}

void Camera_Manager_CS::Control_Main_Camera(bool isEnabled) {
  if (mainCamera) mainCamera->SetEnabled(isEnabled);
}

void Camera_Manager_CS::Pause(bool isPaused) {
  SetEnabled(!isPaused);
  Follow();
}

}  // namespace tb
