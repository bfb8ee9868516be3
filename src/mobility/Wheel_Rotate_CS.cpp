#include "mobility/Wheel_Rotate_CS.h"

#include <algorithm>
#include <cmath>

#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace tb {

TB_DEFINE_COMPONENT(Wheel_Rotate_CS,
                    .messages = {TB_MESSAGE(Wheel_Rotate_CS, Get_ID_Script), TB_MESSAGE(Wheel_Rotate_CS, Pause),
                                 TB_MESSAGE(Wheel_Rotate_CS, Destroyed_Linkage)})

void Wheel_Rotate_CS::Start() { Initialize(); }

void Wheel_Rotate_CS::Initialize() {
  gameObject().SetLayer(Layer_Settings_CS::Wheels_Layer);
  thisTransform = &transform();
  isLeft = transform().localPosition().y > 0;
  initialAngles = transform().localEulerAngles();
  axleInverse = glm::inverse(QuatFromEuler(Vector3(initialAngles.x, 0, initialAngles.z)));
  thisRigidbody = GetComponent<Rigidbody>();
  const SphereCollider* sphere = GetComponent<SphereCollider>();
  const char* missing = !thisRigidbody ? "a Rigidbody" : !sphere ? "a SphereCollider" : !controlScript ? "a linked Wheel_Control_CS" : nullptr;
  if (missing) {
    log::Error("{}: Wheel_Rotate_CS needs {}; the wheel is not driven", gameObject().path(), missing);
    Destroy(this);
    return;
  }
  const Vector3 scale = glm::abs(transform().lossyScale());
  const float radius = sphere->radius() * std::max({scale.x, scale.y, scale.z});
  // Rim speed maxSpeed at this radius: maxSpeed / (2 pi r) turns per second, in rad/s.
  maxAngVelocity = radius > 0 ? controlScript->maxSpeed / (2.0f * 3.14159265f * radius) * 360.0f * kDegToRad : 0.0f;
}

void Wheel_Rotate_CS::Update() { Stabilize_Wheel(); }

void Wheel_Rotate_CS::Stabilize_Wheel() {
  // Writing the node moves the wheel's body to it (and wakes it): only when the wheel has
  // really tilted off its axle.
  constexpr float kTolerance = 0.01f;  // degrees
  // On its axle the wheel's rotation is a turn about y after its x and z angles; the x and z
  // parts of what is left are the sine of half the tilt.
  const Quaternion spin = transform().localRotation() * axleInverse;
  const float halfTilt = std::sin(0.5f * kTolerance * kDegToRad);
  if (spin.x * spin.x + spin.z * spin.z <= halfTilt * halfTilt) return;
  const Vector3 angles = transform().localEulerAngles();
  if (std::fabs(Fold(angles.x - initialAngles.x)) > kTolerance || std::fabs(Fold(angles.z - initialAngles.z)) > kTolerance)
    transform().SetLocalEulerAngles(Vector3(initialAngles.x, angles.y, initialAngles.z));
  initialAngles.y = angles.y;
}

void Wheel_Rotate_CS::FixedUpdate() { Drive_Wheel(); }

void Wheel_Rotate_CS::Drive_Wheel() {
  Wheel_Control_CS* drive = controlScript.get();
  Rigidbody* body = thisRigidbody.get();
  if (!drive || !body || drive->Resting()) return;
  const float rate = isLeft ? drive->wheelLeftRate : drive->wheelRightRate;
  body->AddRelativeTorque(Vector3(0, rate >= 0 ? drive->wheelTorque : -drive->wheelTorque, 0));
  body->SetMaxAngularVelocity(std::fabs(rate * maxAngVelocity));
}

void Wheel_Rotate_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (idScript) controlScript = idScript->wheelControlScript;
}

void Wheel_Rotate_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

void Wheel_Rotate_CS::Destroyed_Linkage() {
  if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetAngularDrag(kInfinity);
  Destroy(this);
}

}  // namespace tb
