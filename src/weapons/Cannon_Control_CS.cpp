/*
 * Pitches the cannon towards the aiming control's target point, or back to centre. Get_ID_Script
 * supplies that control and the muzzle speed, and without the control FixedUpdate does nothing.
 * Start_Tracking and Stop_Tracking only set flags; Auto_Turn reads them each physics step, derives
 * the pitch error, lets TurnLaw turn it into a step and clamps the result.
 */
#include "weapons/Cannon_Control_CS.h"

#include <cmath>

#include "core/ID_Control_CS.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "platform/time/Time.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Ballistics.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/TurnLaw.h"

namespace tb {

TB_DEFINE_COMPONENT(Cannon_Control_CS,
                    .messages = {TB_MESSAGE(Cannon_Control_CS, Get_ID_Script),
                                 TB_MESSAGE(Cannon_Control_CS, Start_Tracking),
                                 TB_MESSAGE(Cannon_Control_CS, Stop_Tracking),
                                 TB_MESSAGE(Cannon_Control_CS, Destroyed_Linkage),
                                 TB_MESSAGE(Cannon_Control_CS, Pause)})

namespace {
constexpr float kCentreTolerance = 0.01f;
}  // namespace

void Cannon_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("rotationSpeed", rotationSpeed);
  v.Field("accelerationTime", accelerationTime);
  v.Field("decelerationTime", decelerationTime);
  v.Field("maxElevation", maxElevation);
  v.Field("maxDepression", maxDepression);
}

void Cannon_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (!idScript) return;
  aimingScript = idScript->aimingScript;
  if (Fire_Spawn_CS* spawn = idScript->fireSpawnScript.get()) bulletVelocity = spawn->bulletVelocity;
}

void Cannon_Control_CS::Start() { Initialize(); }

void Cannon_Control_CS::Initialize() {
  thisTransform = &transform();
  turretBaseTransform = transform().parent();
  currentLocalAngles = transform().localEulerAngles();
  angleX = currentLocalAngles.x;
  // Replaces the two spans with absolute bounds: start pitch 0 with 15 and 10 becomes -15 and 10.
  // Run this once only, as a second call would shift the bounds again.
  maxElevation = angleX - maxElevation;
  maxDepression = angleX + maxDepression;
}

void Cannon_Control_CS::Start_Tracking() {
  isTurning = true;
  isTracking = true;
}

// isTurning stays set, so Auto_Turn keeps running until the cannon is centred.
void Cannon_Control_CS::Stop_Tracking() { isTracking = false; }

void Cannon_Control_CS::FixedUpdate() {
  Aiming_Control_CS* aim = aimingScript.get();
  if (aim && aim->useAutoTurn) Auto_Turn();
}

float Cannon_Control_CS::Target_Elevation(const Vector3& worldPoint) const {
  const Vector3 muzzleBase = thisTransform ? thisTransform->position() : transform().position();
  const float elevation = Ballistics::ElevationTowards(muzzleBase, worldPoint, bulletVelocity, Physics::gravity().y);
  const Transform* turret = turretBaseTransform.get();
  // The cannon's pitch is local to the turret: a point needing 5 degrees above the horizon needs
  // only 2 from a turret tilted up by 3.
  return elevation - (turret ? Ballistics::Tilt(turret->forward()) : 0.0f);
}

void Cannon_Control_CS::Auto_Turn() {
  if (!isTurning) return;
  Aiming_Control_CS* aim = aimingScript.get();
  Transform* node = thisTransform.get();
  if (!aim || !node) return;
  float error = 0;
  if (isTracking) {
    // Negated because positive pitch lowers the muzzle: elevation 5 plus offset 1 wants pitch -6,
    // so from -4 the error is -2.
    error = -(Target_Elevation(aim->targetPosition) + aim->adjustAngle.y) - Fold(angleX);
  } else {
    // Centre is local pitch 0, whatever the start pitch was.
    error = Fold(0 - angleX);
    // The current step still completes; later ones return at the top until Start_Tracking is
    // called.
    if (std::fabs(error) < kCentreTolerance) isTurning = false;
  }
  const TurnLawSettings law{rotationSpeed, accelerationTime, decelerationTime};
  angleX += TurnLaw::Step(law, error, Time::fixedDeltaTime(), turnRate, previousTurnRate);
  if (angleX < maxElevation) angleX = maxElevation;
  else if (angleX > maxDepression) angleX = maxDepression;
  currentLocalAngles.x = angleX;
  node->SetLocalEulerAngles(currentLocalAngles);
  // Uses the error measured before this step's turn. A target beyond a bound keeps its error, so a
  // cannon held at the limit does not count as ready unless the remainder is within readyAngle.
  isReady = std::fabs(error) <= TurnLaw::readyAngle;
}

void Cannon_Control_CS::Destroyed_Linkage() {
  // Relies on Initialize having already turned maxDepression into a bound.
  angleX = maxDepression;
  currentLocalAngles.x = angleX;
  transform().SetLocalEulerAngles(currentLocalAngles);
  Destroy(this);
}

void Cannon_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
