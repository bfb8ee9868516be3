/*
 * Zooms the rig's camera by easing its field of view towards a target. In each frame the input
 * variant writes zoomInput first, then Zoom applies it to targetFOV and moves currentFOV after it.
 * The camera is written to only while the two differ.
 */
#include "cameras/Camera_Zoom_CS.h"

#include "cameras/Camera_Zoom_Input_02_Mobile_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Zoom_CS, .messages = {TB_MESSAGE(Camera_Zoom_CS, Pause)})

void Camera_Zoom_CS::VisitFields(FieldVisitor& v) {
  v.Field("mainCamera", mainCamera);
  v.Field("Min_FOV", Min_FOV);
  v.Field("Max_FOV", Max_FOV);
}

void Camera_Zoom_CS::Start() {
  if (!mainCamera) mainCamera = GetComponent<Camera>();
  if (!mainCamera) {
    log::Error("{}: Camera_Zoom_CS needs a Camera on its object or in mainCamera", gameObject().path());
    Destroy(this);
    return;
  }
  targetFOV = currentFOV = mainCamera->fieldOfView();
  auto* variant = gameObject().AddComponent<Camera_Zoom_Input_02_Mobile_CS>();
  inputScript = variant;
  variant->Prepare(this);
}

void Camera_Zoom_CS::Update() {
  Camera* camera = mainCamera.get();
  if (!camera || !camera->enabled()) return;
  if (Camera_Zoom_Input_00_Base_CS* variant = inputScript.get()) variant->Get_Input();
  Zoom();
}

void Camera_Zoom_CS::Zoom() {
  Camera* camera = mainCamera.get();
  if (!camera) return;
  // The request multiplies the target: 50 with an input of 0.1 becomes 55, while 78 would become
  // 85.8 and is held at 80 by the default limits. The clamp also works without input, so a camera
  // that starts outside the range is eased into it.
  targetFOV = Clamp(targetFOV * (1 + zoomInput), Min_FOV, Max_FOV);
  if (currentFOV != targetFOV) {
    const float frameTime = Time::deltaTime();
    currentFOV = SmoothDamp(currentFOV, targetFOV, currentZoomVelocity, 2 * frameTime, kInfinity, frameTime);
    camera->SetFieldOfView(currentFOV);
  }
}

void Camera_Zoom_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
