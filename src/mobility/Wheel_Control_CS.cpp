/*
 * Drives a tank in two rhythms. Update lets the input variant fill moveAxis, converts it into the
 * two wheel rates and samples the hull's speeds; FixedUpdate then uses those values for the
 * parking brake, damping and forces on the hull. Get_ID_Script has to deliver the hull references
 * before Start, or the drive removes itself. A parked tank that stays still is put to sleep, and
 * FixedUpdate then skips its other steps until the hull wakes.
 */
#include "mobility/Wheel_Control_CS.h"

#include <cmath>

#include "core/ClassLookup.h"
#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "core/Wheel_Control_Input_00_Base_CS.h"
#include "mobility/Wheel_Control_Input_02_Mobile_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(Wheel_Control_CS,
                    .messages = {TB_MESSAGE(Wheel_Control_CS, Get_ID_Script), TB_MESSAGE(Wheel_Control_CS, Pause),
                                 TB_MESSAGE(Wheel_Control_CS, Destroyed_Linkage)},
                    .routines = {TB_ROUTINE(Wheel_Control_CS, Disable_Constraints)})

namespace {
// The AI's input variant lives with the AI; the drive finds it by name so mobility does not
// depend on the AI.
constexpr std::string_view kAiInputClass = "Wheel_Control_Input_99_AI_CS";
// Pins horizontal position and yaw only, so a parked hull can still move vertically, pitch and
// roll on its suspension.
constexpr uint32_t kParkingBrakeConstraints = kFreezePositionX | kFreezePositionZ | kFreezeRotationY;
}  // namespace

void Wheel_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("wheelTorque", wheelTorque);
  v.Field("maxSpeed", maxSpeed);
  v.Field("downforce", downforce);
  v.Field("rayDistance", rayDistance);
  v.Field("pivotTurnClamp", pivotTurnClamp);
  v.Field("supportBrakeTurn", supportBrakeTurn);
  v.Field("supportBrakeTurnTorque", supportBrakeTurnTorque);
}

bool Wheel_Control_CS::hasAiScript() const { return detail::Resolve(aiScript.handle()) != nullptr; }

void Wheel_Control_CS::Start() { Initialize(); }

void Wheel_Control_CS::Initialize() {
  if (!bodyRigidbody || !bodyTransform) {
    log::Error("{}: Wheel_Control_CS is not part of a linked tank (no hull from \"Get_ID_Script\"); the drive is removed",
               gameObject().path());
    Destroy(this);
    return;
  }
  Set_Input_Script();
  if (inputScript) inputScript->Prepare(this);
}

void Wheel_Control_CS::Set_Input_Script() {
  Component* added = nullptr;
  if (hasAiScript()) {
    const ClassInfo* ai = ClassLookup::Find(kAiInputClass);
    if (!ai) {
      log::Error("{}: the tank is computer-driven but {} is not part of this program; the drive gets no input",
                 gameObject().path(), kAiInputClass);
      return;
    }
    added = gameObject().AddComponent(*ai);
  } else {
    added = gameObject().AddComponent<Wheel_Control_Input_02_Mobile_CS>();
  }
  // Yields null if the added component isn't an input variant; the users of inputScript check for
  // that.
  inputScript = dynamic_cast<Wheel_Control_Input_00_Base_CS*>(added);
}

// The speeds are sampled even without a driver, because the parking brake depends on them.
void Wheel_Control_CS::Update() {
  if (isPlayer || hasAiScript()) {
    if (Wheel_Control_Input_00_Base_CS* input = inputScript.get()) input->Get_Input();
    Speed_Control();
  }
  if (Rigidbody* body = bodyRigidbody.get()) {
    currentVelocityMag = glm::length(body->velocity());
    currentAngularVelocityMag = glm::length(body->angularVelocity());
  }
}

// Signs differ per side because a negative rate rolls a left wheel forward and a positive one a
// right wheel. Full throttle with x = 0.5 gives left -1.5, clamped to -1, and right 0.5, so the
// tank curves right.
void Wheel_Control_CS::Speed_Control() {
  float x = moveAxis.x;
  const float y = moveAxis.y;
  if (y < 0) x = -x;  // reverse steers like a car
  // On the spot both sides get the same rate, which rolls them in opposite directions. With x = 1
  // and a clamp of 0.5 both are -0.5: left forward, right backward, a right turn.
  if (y == 0) {
    x = Clamp(x, -pivotTurnClamp, pivotTurnClamp);
    wheelLeftRate = -x;
    wheelRightRate = -x;
  } else {
    // Limiting steering to the throttle keeps the inner side from reversing: y = 0.3 and x = 1
    // give x = 0.3, so left is -0.6 and right is 0.
    x = Clamp(x, -std::fabs(y), std::fabs(y));
    wheelLeftRate = Clamp(-y - x, -1.0f, 1.0f);
    wheelRightRate = Clamp(y - x, -1.0f, 1.0f);
  }
  // Written back so that the physics steps see the mirrored and limited steering.
  moveAxis.x = x;
}

void Wheel_Control_CS::FixedUpdate() {
  Rigidbody* hull = bodyRigidbody.get();
  if (!hull) return;
  // Has to come first: the forces and velocity changes below would disturb a sleeping hull.
  if (Rest(*hull)) return;
  Control_Parking_Brake();
  Anti_Spin();
  Add_Downforce();
  if (isPlayer) Anti_Slip();
  if (supportBrakeTurn) Support_Brake_Turn();
}

void Wheel_Control_CS::Control_Parking_Brake() {
  Rigidbody* body = bodyRigidbody.get();
  if (!body) return;
  if (moveAxis.x == 0 && moveAxis.y == 0) {
    if (parkingBrake) {
      // Either speed above the limit frees the hull, so a parked tank that is pushed hard enough
      // can move again.
      if (currentVelocityMag > parkingBrakeVelocity || currentAngularVelocityMag > parkingBrakeVelocity)
        Release_Parking_Brake();
    } else if (currentVelocityMag < parkingBrakeVelocity && currentAngularVelocityMag < parkingBrakeVelocity) {
      stoppingTime += Time::fixedDeltaTime();
      if (stoppingTime > parkingBrakeLag) {
        parkingBrake = true;
        body->SetConstraints(kParkingBrakeConstraints);
      }
    }
  } else if (parkingBrake) {
    Release_Parking_Brake();
  }
}

// Works in two phases. While asleep it only looks for a reason to wake; while awake it times how
// long the parked hull stays under restVelocity. Any command, motion or released brake restarts
// that time, so the stillness must be unbroken for sleepAfter seconds.
bool Wheel_Control_CS::Rest(Rigidbody& body) {
  const bool command = moveAxis.x != 0 || moveAxis.y != 0;
  if (asleep) {
    if (!command && body.IsSleeping()) return true;
    // Woken by input, a hit or a contact.
    asleep = false;
    restTime = 0;
    // A command alone doesn't wake the body, whereas a hit or contact already has.
    if (command) body.WakeUp();
    return false;
  }
  if (!parkingBrake || command || glm::length(body.velocity()) > restVelocity ||
      glm::length(body.angularVelocity()) > restVelocity) {
    restTime = 0;
    return false;
  }
  restTime += Time::fixedDeltaTime();
  if (restTime < sleepAfter) return false;
  // The wheels hang on the hull: the whole tank sleeps as one island.
  for (Rigidbody* r : body.gameObject().GetComponentsInChildren<Rigidbody>()) r->Sleep();
  asleep = true;
  return true;
}

// The flag is only refreshed in FixedUpdate, so the hull is asked too; wheels then notice a
// wake-up before the flag is cleared.
bool Wheel_Control_CS::Resting() const {
  Rigidbody* hull = bodyRigidbody.get();
  return asleep && hull && hull->IsSleeping();
}

void Wheel_Control_CS::Release_Parking_Brake() {
  parkingBrake = false;
  if (Rigidbody* body = bodyRigidbody.get()) body->SetConstraints(kConstraintsNone);
  // The full parkingBrakeLag must pass again before the brake can re-engage.
  stoppingTime = 0;
}

// Removes all yaw about the world's y axis while there is no steering, including yaw caused by
// collisions. Pitch and roll rates are kept.
void Wheel_Control_CS::Anti_Spin() {
  if (moveAxis.x != 0) return;
  Rigidbody* body = bodyRigidbody.get();
  if (!body) return;
  Vector3 w = body->angularVelocity();
  w.y = 0;
  body->SetAngularVelocity(w);
}

void Wheel_Control_CS::Add_Downforce() {
  if (Rigidbody* body = bodyRigidbody.get()) body->AddRelativeForce(Vector3(0, -downforce, 0));
}

// Works only with ground under the hull. While driving or turning it swings the velocity towards
// the hull's forward axis, backward when reversing, at the last sampled speed, which removes
// sideways drift without adding a push of its own.
void Wheel_Control_CS::Anti_Slip() {
  Rigidbody* body = bodyRigidbody.get();
  Transform* hull = bodyTransform.get();
  if (!body || !hull) return;
  const LayerMask mask = static_cast<LayerMask>(Layer_Settings_CS::Anti_Slipping_Layer_Mask);
  if (!Physics::Raycast(hull->position(), -hull->up(), rayDistance, mask)) return;  // airborne or tilted off

  float sign = 1;
  if (moveAxis.y != 0) {
    // Slight throttle without steering is left uncorrected.
    if (moveAxis.x == 0 && std::fabs(moveAxis.y) < 0.2f) return;
    sign = moveAxis.y >= 0 ? 1.0f : -1.0f;
  } else if (moveAxis.x == 0) {
    // Without input, horizontal speed drops by a tenth per step, so 1 m/s is about 0.35 after ten
    // steps. The vertical part is untouched so that falling isn't slowed.
    Vector3 v = body->velocity();
    v.x *= 0.9f;
    v.z *= 0.9f;
    body->SetVelocity(v);
    return;
  }
  const Vector3 target = hull->forward() * (sign * currentVelocityMag);
  // The change per step is capped: at a 0.02 s step, 32 m/s per second allows 0.64 m/s.
  body->SetVelocity(MoveTowards(body->velocity(), target, antiSlipAcceleration * Time::fixedDeltaTime()));
}

void Wheel_Control_CS::Support_Brake_Turn() {
  if (Rigidbody* body = bodyRigidbody.get())
    body->AddRelativeTorque(Vector3(0, moveAxis.x * supportBrakeTurnTorque * std::fabs(moveAxis.y), 0));
}

void Wheel_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (!idScript) return;
  isPlayer = idScript->isPlayer;
  bodyTransform = idScript->bodyTransform;
  bodyRigidbody = idScript->bodyRigidbody;
  aiScript = idScript->aiScript;
}

void Wheel_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

void Wheel_Control_CS::Destroyed_Linkage() { StartRoutine(Disable_Constraints()); }

// Frees the constraints before removal, since a parked hull would otherwise stay pinned with no
// drive left to release it.
Routine Wheel_Control_CS::Disable_Constraints() {
  co_await WaitForPhysicsStep{};
  if (Rigidbody* body = bodyRigidbody.get()) body->SetConstraints(kConstraintsNone);
  Destroy(this);
}

}  // namespace tb
