/*
 * Turns the turret about its local y axis towards the aiming control's target, or back to centre
 * when tracking stops. Start_Tracking and Stop_Tracking only set flags; FixedUpdate runs
 * Auto_Turn, which measures the yaw error, passes it through TurnLaw::Step and writes the new
 * angle to the node. angleY is read from the node once, in Initialize, and is the reference from
 * then on, so a yaw set elsewhere is overwritten while the turret turns. Destroyed_Linkage ends
 * the drive and throws the turret off as a body of its own.
 */
#include "weapons/Turret_Control_CS.h"

#include <cmath>

#include "core/ID_Control_CS.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Ballistics.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/TurnLaw.h"

namespace tb {

TB_DEFINE_COMPONENT(Turret_Control_CS,
                    .messages = {TB_MESSAGE(Turret_Control_CS, Get_ID_Script),
                                 TB_MESSAGE(Turret_Control_CS, Start_Tracking),
                                 TB_MESSAGE(Turret_Control_CS, Stop_Tracking),
                                 TB_MESSAGE(Turret_Control_CS, Destroyed_Linkage),
                                 TB_MESSAGE(Turret_Control_CS, Pause)})

namespace {
// Turret thrown off a destroyed tank: its own body's mass (kg), the range of the impulse (N·s,
// along the turret's up axis) and of the offset of the point it acts at (metres, x and z).
constexpr float kBlownMass = 100;
constexpr float kBlowMin = 1000, kBlowMax = 1500;
constexpr float kBlowOffset = 2;
// Returning to centre ends within this many degrees.
constexpr float kCentreTolerance = 0.01f;
}  // namespace

void Turret_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("rotationSpeed", rotationSpeed);
  v.Field("accelerationTime", accelerationTime);
  v.Field("decelerationTime", decelerationTime);
}

void Turret_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (!idScript) return;
  aimingControlScript = idScript->aimingScript;
  // Copied for the lead calculation; without a shell spawner the earlier value stays.
  if (Fire_Spawn_CS* spawn = idScript->fireSpawnScript.get()) bulletVelocity = spawn->bulletVelocity;
}

void Turret_Control_CS::Start() { Initialize(); }

void Turret_Control_CS::Initialize() {
  thisTransform = &transform();
  parentTransform = transform().parent();
  // All three angles are kept because every step writes the whole vector; only y changes, so the
  // turret's x and z angles survive.
  currentLocalAngles = transform().localEulerAngles();
  angleY = currentLocalAngles.y;
}

void Turret_Control_CS::Start_Tracking() {
  isTurning = true;
  isTracking = true;
}

// isTurning stays set on purpose: Auto_Turn keeps running and takes the turret back to centre.
void Turret_Control_CS::Stop_Tracking() { isTracking = false; }

void Turret_Control_CS::FixedUpdate() {
  Aiming_Control_CS* aim = aimingControlScript.get();
  if (aim && aim->useAutoTurn) Auto_Turn();
}

float Turret_Control_CS::Target_Yaw(const Vector3& worldPoint) const {
  const Transform* parent = parentTransform.get();
  // In the parent's space the yaw stays right when the hull turns or tilts. A turret without a
  // parent uses world axes.
  const Vector3 local = parent ? parent->InverseTransformPoint(worldPoint) : worldPoint;
  const float length = std::sqrt(local.x * local.x + local.z * local.z);
  // A point straight above or below has no direction to turn to and would divide by zero.
  if (length < 1e-15f) return 0;
  // Local (1, 0, 1) has length 1.414, so acos(0.707) gives 45 degrees, and x = -1 makes it -45.
  // The clamp keeps rounding from leaving the range acos accepts.
  const float yaw = std::acos(Clamp(local.z / length, -1.0f, 1.0f)) * kRadToDeg;
  return local.x < 0 ? -yaw : yaw;
}

void Turret_Control_CS::Auto_Turn() {
  if (!isTurning) return;
  Aiming_Control_CS* aim = aimingControlScript.get();
  Transform* node = thisTransform.get();
  if (!aim || !node) return;
  float error = 0;
  if (isTracking) {
    Vector3 point = aim->targetPosition;
    // Lead needs a target with a rigid body, since its velocity is what shifts the point;
    // otherwise the turret follows targetPosition itself.
    if (Rigidbody* target = aim->targetRigidbody.get(); target && aim->useAutoLead)
      point = Ballistics::Lead(node->position(), point, target->velocity(), bulletVelocity);
    // angleY is a running sum that is not wrapped here, so the difference is folded before use.
    // The manual adjustment is added after that.
    error = Fold(Target_Yaw(point) - angleY) + aim->adjustAngle.x;
  } else {
    error = Fold(0 - angleY);
    // This step still finishes; later ones return at the top until Start_Tracking is called.
    if (std::fabs(error) < kCentreTolerance) isTurning = false;
  }
  const TurnLawSettings law{rotationSpeed, accelerationTime, decelerationTime};
  // turnRate and previousTurnRate are updated in place and carry the motion over to the next step.
  angleY += TurnLaw::Step(law, error, Time::fixedDeltaTime(), turnRate, previousTurnRate);
  currentLocalAngles.y = angleY;
  node->SetLocalEulerAngles(currentLocalAngles);
  // Uses the error measured before this step's rotation.
  isReady = std::fabs(error) <= TurnLaw::readyAngle;
}

void Turret_Control_CS::Destroyed_Linkage() {
  Rigidbody* body = GetComponent<Rigidbody>();
  if (!body) body = gameObject().AddComponent<Rigidbody>();
  body->SetMass(kBlownMass);
  // An offset of up to 2 m in x and z makes the push off-centre, so the turret tumbles. On 100 kg
  // an impulse of 1000 to 1500 gives 10 to 15 m/s.
  const float r1 = Random::Range(-kBlowOffset, kBlowOffset);
  const float r2 = Random::Range(-kBlowOffset, kBlowOffset);
  const float force = Random::Range(kBlowMin, kBlowMax);
  body->AddForceAtPosition(transform().up() * force, transform().position() + Vector3(r1, 0, r2), ForceMode::Impulse);
  // parentTransform is empty if Initialize has not run, so the current parent stands in. The
  // turret then moves up beside the hull and no longer follows it.
  Transform* hull = parentTransform ? parentTransform.get() : transform().parent();
  transform().SetParent(hull ? hull->parent() : nullptr, true);
  // With the component gone, no further step writes the yaw over the body's free rotation.
  Destroy(this);
}

void Turret_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
