/*
 * Keeps an aim mode and a target and turns them into targetPosition, which FixedUpdate refreshes.
 * Get_ID_Script has to run before Start, because Initialize chooses the player and computer paths
 * from the flags it stores. Touch_Lock and Auto_Lock set the target through Lock, while AI_Lock_On
 * sets it directly; both ways call Switch_Mode, which starts the turret and cannon tracking. The
 * first two also start a routine that turns the camera after the next physics step.
 */
#include "weapons/Aiming_Control_CS.h"

#include <cmath>

#include "cameras/Camera_Rotate_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Tags.h"
#include "platform/log/Trace.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/time/Time.h"
#include "weapons/AimMarker_Control_CS.h"
#include "weapons/Aiming_Control_Input_02_Mobile_CS.h"
#include "weapons/Cannon_Control_CS.h"
#include "weapons/LeadMarker_Control_CS.h"
#include "weapons/TankListLink.h"
#include "weapons/Turret_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Aiming_Control_CS,
                    .messages = {TB_MESSAGE(Aiming_Control_CS, Get_ID_Script),
                                 TB_MESSAGE(Aiming_Control_CS, Destroyed_Linkage),
                                 TB_MESSAGE(Aiming_Control_CS, Pause), TB_MESSAGE(Aiming_Control_CS, Switch_Mode),
                                 TB_MESSAGE(Aiming_Control_CS, Touch_Lock), TB_MESSAGE(Aiming_Control_CS, Auto_Lock),
                                 TB_MESSAGE(Aiming_Control_CS, AI_Lock_On),
                                 TB_MESSAGE(Aiming_Control_CS, AI_Random_Offset),
                                 TB_MESSAGE(Aiming_Control_CS, Lock_Off)},
                    .routines = {TB_ROUTINE(Aiming_Control_CS, Send_Target_Position)})

namespace {

// The tag is read from the root of the hierarchy, not from the hull passed in.
bool IsOutOfBattle(Transform& hull) { return hull.root().gameObject().CompareTag(tags::Finish); }

// Angle in degrees between a ray direction and the direction to a point from the ray's origin.
float AngleFromRay(const Vector3& rayDirection, const Vector3& origin, const Vector3& point) {
  const Vector3 v = point - origin;
  const float lengths = glm::length(rayDirection) * glm::length(v);
  // A zero-length vector has no direction. Returning 0 avoids a division by zero and treats the
  // point as lying on the ray.
  if (lengths < 1e-15f) return 0;
  // Rounding can push the cosine slightly past 1, where acos yields NaN, hence the clamp.
  return std::acos(Clamp(glm::dot(rayDirection, v) / lengths, -1.0f, 1.0f)) * kRadToDeg;
}

// The candidates' side: enemies of side 0 are on the hostile list, everybody else's on the friendly one.
int CandidateSide(int relationship) { return relationship == 0 ? 1 : 0; }

}  // namespace

void Aiming_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("mode", mode);
  v.Field("targetPosition", targetPosition);
}

void Aiming_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (!idScript) return;
  rootTransform = &idScript->transform();
  isPlayer = idScript->isPlayer;
  thisRelationship = idScript->relationship;
  isAI = detail::Resolve(idScript->aiScript.handle()) != nullptr;
  bodyRigidbody = idScript->bodyRigidbody;
}

void Aiming_Control_CS::Start() { Initialize(); }

void Aiming_Control_CS::Initialize() {
  turretControlScript = GetComponentInChildren<Turret_Control_CS>();
  cannonControlScript = GetComponentInChildren<Cannon_Control_CS>();
  if (isPlayer) {
    if (AimMarker_Control_CS* marker = AimMarker_Control_CS::instance.get()) marker->aimingScript = this;
    if (LeadMarker_Control_CS* marker = LeadMarker_Control_CS::instance.get()) marker->aimingScript = this;
  }
  // This path returns before an input variant is attached, so inputScript stays empty on these
  // tanks and its users must check it.
  if (isAI) {
    useAutoTurn = true;
    useAutoLead = true;
    return;
  }
  Set_Input_Script();
  if (Aiming_Control_Input_00_Base_CS* input = inputScript.get()) input->Prepare(this);
}

void Aiming_Control_CS::Set_Input_Script() { inputScript = gameObject().AddComponent<Aiming_Control_Input_02_Mobile_CS>(); }

void Aiming_Control_CS::Update() {
  if (!isPlayer) return;
  if (Aiming_Control_Input_00_Base_CS* input = inputScript.get()) input->Get_Input();
}

void Aiming_Control_CS::FixedUpdate() {
  if (Transform* target = targetTransform.get()) {
    // Dropping the target changes neither mode nor targetPosition, so the aim point rests where it
    // last was.
    if (IsOutOfBattle(*target)) {
      targetTransform.Reset();
      targetRigidbody.Reset();
      return;
    }
    targetPosition = target->position() + target->forward() * targetOffset.z + target->right() * targetOffset.x +
                     target->up() * targetOffset.y;
  } else if (mode == 1) {
    // Moves the point by the hull's own travel: at 10 m/s and a step of 0.02 s it shifts 0.2 m.
    // Only velocity counts, so turning on the spot does not swing the point round.
    if (Rigidbody* body = bodyRigidbody.get()) targetPosition += body->velocity() * Time::fixedDeltaTime();
  }
}

void Aiming_Control_CS::Switch_Mode() {
  Turret_Control_CS* turret = turretControlScript.get();
  Cannon_Control_CS* cannon = cannonControlScript.get();
  switch (mode) {
    case 0:
      targetTransform.Reset();
      targetRigidbody.Reset();
      if (turret) turret->Stop_Tracking();
      if (cannon) cannon->Stop_Tracking();
      break;
    case 1:
      targetTransform.Reset();
      targetRigidbody.Reset();
      [[fallthrough]];
    // Mode 2 keeps the target, so a caller sets targetTransform before it calls this.
    case 2:
      if (turret) turret->Start_Tracking();
      if (cannon) cannon->Start_Tracking();
      break;
    default:
      break;
  }
}

// The hull must not be null here, unlike in AI_Lock_On.
void Aiming_Control_CS::Lock(Transform* hull) {
  targetTransform = hull;
  targetRigidbody = hull->gameObject().GetComponent<Rigidbody>();
  // Replaces an offset left from before: the aim sits half a metre along the target's up axis.
  targetOffset = Vector3(0, 0.5f, 0);
  mode = 2;
  Switch_Mode();
  Trace_Lock(*hull);
}

void Aiming_Control_CS::Trace_Lock(Transform& hull) const {
  // Checked first, so no names are gathered when nobody listens.
  if (!trace::Listening()) return;
  const std::string tank = rootTransform ? rootTransform->gameObject().name() : gameObject().name();
  trace::Emit("lock", {{"tank", tank}, {"target", hull.root().gameObject().name()}, {"isPlayer", isPlayer}});
}

void Aiming_Control_CS::Touch_Lock(Vector3 screenPos) {
  const TankListLink* headquarters = TankListLink::Headquarters();
  const Camera* camera = Camera::main();
  if (!headquarters || !camera) return;
  const int side = CandidateSide(thisRelationship);
  const Ray ray = camera->ScreenPointToRay(Vector2(screenPos.x, screenPos.y));
  const Vector3 eye = camera->transform().position();

  // Starting at the limit makes it the cut-off as well: a tank at exactly 10 degrees is not taken.
  // With tanks at 7 and 4 degrees, the one at 4 wins; on a tie the earlier one in the list stays.
  float best = angleRange;
  Transform* bestHull = nullptr;
  const int count = headquarters->Tank_Count(side);
  for (int i = 0; i < count; ++i) {
    Transform* hull = headquarters->Tank_Body(side, i);
    // The tank already locked is left out, so touching it again moves the lock to another one in
    // range, if there is one.
    if (!hull || IsOutOfBattle(*hull) || targetTransform == hull) continue;
    const float angle = AngleFromRay(ray.direction, eye, hull->position());
    if (angle < best) {
      best = angle;
      bestHull = hull;
    }
  }
  if (bestHull) {
    Lock(bestHull);
    StartRoutine(Send_Target_Position());
    return;
  }
  // Reached only when no other enemy was in range, so an enemy close to the own tank on the screen
  // takes precedence over releasing the lock.
  if (AngleFromRay(ray.direction, eye, transform().position()) < angleRange) {
    mode = 0;
    Switch_Mode();
  }
}

float Aiming_Control_CS::CameraBearing(const Vector3& worldPoint) {
  const Camera* camera = Camera::main();
  if (!camera) return 0;
  const Vector3 local = camera->transform().InverseTransformPoint(worldPoint);
  // Height is left out, so only the horizontal direction counts. A point straight above or below
  // the camera has no such length and yields 0.
  const float length = std::sqrt(local.x * local.x + local.z * local.z);
  if (length < 1e-15f) return 0;
  const float bearing = std::acos(Clamp(local.z / length, -1.0f, 1.0f)) * kRadToDeg;
  // The arc cosine gives 0 to 180 without a side, so the sign comes from x. A local point (1, 5,
  // 1) gives 45 degrees, and (-1, 5, 1) gives -45.
  return local.x < 0 ? -bearing : bearing;
}

void Aiming_Control_CS::Auto_Lock(int direction) {
  const TankListLink* headquarters = TankListLink::Headquarters();
  if (!headquarters) return;
  const int side = CandidateSide(thisRelationship);
  // Without a target, or for direction 2, the search starts from bearing 0, the middle of the
  // view.
  const float current = (direction == 2 || !targetTransform) ? 0.0f : CameraBearing(targetPosition);

  float near = 180, wrap = 0;
  Transform* nearHull = nullptr;
  Transform* wrapHull = nullptr;
  const int count = headquarters->Tank_Count(side);
  for (int i = 0; i < count; ++i) {
    Transform* hull = headquarters->Tank_Body(side, i);
    if (!hull || IsOutOfBattle(*hull) || targetTransform == hull) continue;
    const float bearing = CameraBearing(hull->position());
    const float gap = std::fabs(Fold(current - bearing));
    // Tanks on the wrong side compete for the largest gap, the rest for the smallest. With current
    // 10 and direction 0, a tank at -20 is near with gap 30, while tanks at 40 and 70 can only
    // wrap, and 70 wins there. Direction 2 never enters this branch, so it takes the smallest gap.
    if ((direction == 0 && bearing > current) || (direction == 1 && bearing < current)) {
      if (gap > wrap) {
        wrap = gap;
        wrapHull = hull;
      }
    } else if (gap < near) {
      near = gap;
      nearHull = hull;
    }
  }
  if (nearHull) Lock(nearHull);
  else if (wrapHull) Lock(wrapHull);
  // Also true when no other tank was found but the old target remains; the camera then turns back
  // to that one.
  if (targetTransform) StartRoutine(Send_Target_Position());
}

// A null hull clears the target but still sets mode 2, so the drives track the last
// targetPosition.
void Aiming_Control_CS::AI_Lock_On(Transform* targetHull) {
  targetTransform = targetHull;
  targetRigidbody = targetHull ? targetHull->gameObject().GetComponent<Rigidbody>() : nullptr;
  mode = 2;
  Switch_Mode();
  if (targetHull) Trace_Lock(*targetHull);
}

void Aiming_Control_CS::AI_Random_Offset() {
  const float x = Random::Range(-0.5f, 0.5f);
  const float y = Random::Range(0.0f, 1.0f);
  const float z = Random::Range(-1.0f, 1.0f);
  targetOffset = Vector3(x, y, z);
}

void Aiming_Control_CS::Lock_Off() {
  mode = 0;
  Switch_Mode();
}

Routine Aiming_Control_CS::Send_Target_Position() {
  co_await WaitForPhysicsStep{};
  // Both are looked up after the wait, because the target may have been dropped or the camera rig
  // destroyed in the meantime.
  Camera_Rotate_CS* rig = Camera_Rotate_CS::instance.get();
  Transform* target = targetTransform.get();
  if (rig && target) rig->Look_At_Target(target->position());
}

void Aiming_Control_CS::Destroyed_Linkage() {
  // The input is a component of its own, so destroying this one would leave it behind on the
  // object.
  if (Aiming_Control_Input_00_Base_CS* input = inputScript.get()) Destroy(input);
  Destroy(this);
}

void Aiming_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
