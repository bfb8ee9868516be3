/*
 * Turns the pivot in two stages that run at different rates. Update lets the input variant write
 * rotationInput once per frame and converts it to an amount per physics step; FixedUpdate then
 * adds it to targetAngles and eases currentAngles after them. Look_At_Target and Reset change only
 * these stored angles, so the pivot itself moves at the next Rotate, whereas Enable_Camera calls
 * Rotate itself.
 */
#include "cameras/Camera_Rotate_CS.h"

#include "cameras/Camera_Rotate_Input_02_Mobile_CS.h"
#include "cameras/Camera_Rotate_Input_88_Demo_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Rotate_CS, .messages = {TB_MESSAGE(Camera_Rotate_CS, Look_At_Target),
                                                   TB_MESSAGE(Camera_Rotate_CS, Enable_Camera),
                                                   TB_MESSAGE(Camera_Rotate_CS, Reset),
                                                   TB_MESSAGE(Camera_Rotate_CS, Pause)})

namespace {
bool IsOn(const Ref<Camera>& camera) { return camera && camera->enabled(); }
}  // namespace

void Camera_Rotate_CS::VisitFields(FieldVisitor& v) {
  v.Field("mainCamera", mainCamera);
  v.Field("useDemoCamera", useDemoCamera);
}

void Camera_Rotate_CS::Awake() {
  instance = this;
  thisTransform = &transform();
  parentTransform = transform().parent();
  initialAngles = currentAngles = targetAngles = transform().localEulerAngles();
  if (!mainCamera) mainCamera = GetComponentInChildren<Camera>(true);
  if (!mainCamera) log::Warning("{}: Camera_Rotate_CS has no camera below the pivot; it will not turn", gameObject().path());

  Camera_Rotate_Input_00_Base_CS* variant = nullptr;
  if (useDemoCamera) variant = gameObject().AddComponent<Camera_Rotate_Input_88_Demo_CS>();
  else variant = gameObject().AddComponent<Camera_Rotate_Input_02_Mobile_CS>();
  inputScript = variant;
  variant->Prepare(this);
}

void Camera_Rotate_CS::Update() {
  if (!IsOn(mainCamera)) return;
  if (Camera_Rotate_Input_00_Base_CS* variant = inputScript.get()) variant->Get_Input();
  const float frameTime = Time::deltaTime();
  // With a physics step of 0.02 s and a frame of 0.01 s, an input of 0.4 becomes 0.8: 50 steps of
  // 0.8 turn as far as 100 frames of 0.4. The value is scaled in place, so one left over from the
  // last frame would be scaled again. The test avoids a division by zero while time stands still.
  if (frameTime != 0) rotationInput *= Time::fixedDeltaTime() / frameTime;
}

void Camera_Rotate_CS::FixedUpdate() {
  if (IsOn(mainCamera)) Rotate();
}

void Camera_Rotate_CS::Rotate() {
  const float step = Time::fixedDeltaTime();
  targetAngles.x += rotationInput.x;
  targetAngles.y += rotationInput.y;
  targetAngles.z = Clamp(targetAngles.z + rotationInput.z, kMinElevation, kMaxElevation);

  // DeltaAngle gives the short way round: from 350 to a target of 10 the goal is 370, not 10, so
  // the pivot turns 20 degrees instead of 340.
  currentAngles.y = SmoothDamp(currentAngles.y, currentAngles.y + DeltaAngle(currentAngles.y, targetAngles.y),
                               currentRotationVelocity.y, 2 * step, kInfinity, step);
  currentAngles.z = SmoothDamp(currentAngles.z, currentAngles.z + DeltaAngle(currentAngles.z, targetAngles.z),
                               currentRotationVelocity.z, 2 * step, kInfinity, step);
  if (thisTransform) thisTransform->SetLocalEulerAngles(currentAngles);
}

void Camera_Rotate_CS::Look_At_Target(Vector3 targetPos) {
  if (!thisTransform) return;
  const Vector3 d = targetPos - thisTransform->position();
  // Angle has no sign, so the side comes from d.x: a target along +x gives 90, one along -x gives
  // -90.
  float a = Angle(Vector3(d.x, 0, d.z), Vector3(0, 0, 1));
  if (d.x < 0) a = -a;
  const float rootYaw = parentTransform ? parentTransform->eulerAngles().y : 0.0f;
  // Turns the world yaw into a local one. With a = 90, a root yaw of 30 and an initial yaw of 90,
  // the target is 90 - (30 - 90) = 150.
  targetAngles.y = a - (rootYaw - initialAngles.y);
}

void Camera_Rotate_CS::Enable_Camera(Vector3 targetPos) {
  Look_At_Target(targetPos);
  // Without this copy Rotate would ease towards the new yaw instead of jumping; the elevation
  // jumps to its target as well.
  currentAngles = targetAngles;
  Rotate();
}

void Camera_Rotate_CS::Reset() {
  currentAngles = targetAngles = initialAngles;
  currentRotationVelocity = Vector3(0.0f);
}

void Camera_Rotate_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
