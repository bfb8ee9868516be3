/*
 * Drives one computer tank by running the same chain each frame. Control_Agent paces the
 * navigation agent, Search_Target checks an assigned target, and a waypoint or chase step writes
 * drivingTargetAngle and drivingTargetDistance. Update may then zero the distance, and Auto_Drive
 * turns the pair into speedOrder and turnOrder. The state is shared through actionType, the target
 * references and the counters; Lost_Target is the common way back to patrol, whether the target is
 * lost, replaced or forbidden. Initialize has to create the agent before it picks a waypoint,
 * because destinations are sent through navAgent.
 */
#include "ai/AI_Control_CS.h"

#include <glm/geometric.hpp>

#include <cmath>

#include "ai/AI_Hand_Control_CS.h"
#include "ai/AI_Headquaters_CS.h"
#include "ai/AI_Helper_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "core/Tags.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Random.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Fire_Spawn_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(AI_Control_CS,
                    .messages = {TB_MESSAGE(AI_Control_CS, Get_ID_Script), TB_MESSAGE(AI_Control_CS, Destroyed_Linkage),
                                 TB_MESSAGE(AI_Control_CS, Pause), TB_MESSAGE(AI_Control_CS, Escape_From_Stuck),
                                 TB_MESSAGE(AI_Control_CS, Lost_Target), TB_MESSAGE(AI_Control_CS, Cease_Fire)},
                    .routines = {TB_ROUTINE(AI_Control_CS, Wake_Up_Timer),
                                 TB_ROUTINE(AI_Control_CS, Create_NavMeshObstacle_Object)})

namespace {
constexpr LayerMask kSightMask = static_cast<LayerMask>(Layer_Settings_CS::Layer_Mask);

// The line from a to b is clear, or the first thing on it belongs to the tree under root.
bool LineReaches(const Vector3& a, const Vector3& b, const Transform* root) {
  RaycastHit hit;
  if (!Physics::Linecast(a, b, hit, kSightMask)) return true;
  // Comparing roots lets a hit on any part of the target's tree count as reaching it. With a null
  // root any hit means blocked, so only a completely clear line passes.
  return hit.transform && root && &hit.transform->root() == root;
}
}  // namespace

// Only the per-tank settings are visited. Run-time state is left out, since Initialize, the
// linkage messages and the frame steps fill it.
void AI_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("waypointPack", waypointPack);
  v.Field("waypointRadius", waypointRadius);
  v.Field("patrolType", patrolType);
  v.Field("noAttack", noAttack);
  v.Field("breakthrough", breakthrough);
  v.Field("visibilityRadius", visibilityRadius);
  v.Field("deadAngle", deadAngle);
  v.Field("approachDistance", approachDistance);
  v.Field("lostCount", lostCount);
  v.Field("eyeTransform", eyeTransform);
  v.Field("handScript", handScript);
  v.Field("pivotTurnAngle", pivotTurnAngle);
  v.Field("slowDownRange", slowDownRange);
  v.Field("obstaclePrefab", obstaclePrefab);
  v.Field("navMeshAgentPrefab", navMeshAgentPrefab);
  v.Field("agentDistance", agentDistance);
  v.Field("agentAdditionalDistance", agentAdditionalDistance);
  v.Field("aimSpread", aimSpread);
}

// --- start ---------------------------------------------------------------------------------------

void AI_Control_CS::Start() { Initialize(); }

void AI_Control_CS::Initialize() {
  thisTransform = &transform();
  if (!eyeTransform) eyeTransform = transform().Find("AI_Eye");
  if (!eyeTransform)
    log::Warning("{}: AI_Control_CS has no \"AI_Eye\" child; sight lines start at the AI object", gameObject().path());
  if (!handScript) handScript = GetComponentInChildren<AI_Hand_Control_CS>();

  if (!navMeshAgentPrefab) {
    log::Error("{}: AI_Control_CS: 'Nav Mesh Agent Prefab' is not assigned.", gameObject().path());
    Destroy(this);
    return;
  }
  // The agent lives beside the hull, below the tank root, so it does not move with the hull.
  Transform* hull = transform().parent();
  Transform* holder = hull ? (hull->parent() ? hull->parent() : hull) : nullptr;
  GameObject* agentObject =
      Instantiate(navMeshAgentPrefab, transform().position(), transform().rotation(), holder);
  NavMeshAgent* agent = agentObject ? agentObject->GetComponentInChildren<NavMeshAgent>() : nullptr;
  if (!agent) {
    log::Error("{}: AI_Control_CS: the template \"{}\" carries no NavMeshAgent; the AI is removed",
               gameObject().path(), navMeshAgentPrefab.name());
    if (agentObject) Destroy(agentObject);
    Destroy(this);
    return;
  }
  navAgent = agent;
  navAgentTransform = &agent->transform();
  agent->SetAcceleration(agentAcceleration);

  // The agent must be stored by now: Update_Next_WayPoint sends the first destination through
  // navAgent and does nothing without it. nextWayPoint starts at -1, so an ordered patrol begins
  // at index 0.
  Set_WayPoints();
  Update_Next_WayPoint();
  wheelControlScript = GetComponentInParent<Wheel_Control_CS>();
}

void AI_Control_CS::Set_WayPoints() {
  wayPoints.clear();
  // A pack without children is treated like no pack, so after this method wayPoints holds at least
  // one entry.
  if (GameObject* pack = waypointPack.get(); pack && pack->transform().childCount() > 0) {
    for (Transform* child : pack->transform().children()) wayPoints.emplace_back(child);
    return;
  }
  // No pack: one waypoint where the tank stands, so it stays there.
  Transform& root = transform().root();
  GameObject* point = World::Current().CreateObject("Waypoint (1)", &root);
  // The rotation matters as well as the position: WayPoint_Mode makes a tank waiting at its only
  // waypoint face along that waypoint's forward axis.
  point->transform().SetPositionAndRotation(transform().position(), transform().rotation());
  wayPoints.emplace_back(&point->transform());
}

// Null covers both an index out of range (-1 before the first choice) and a waypoint object that
// has since been removed, so callers need a single test.
Transform* AI_Control_CS::WayPoint(int index) const {
  if (index < 0 || index >= int(wayPoints.size())) return nullptr;
  return wayPoints[size_t(index)].get();
}

void AI_Control_CS::Update_Next_WayPoint() {
  const int count = int(wayPoints.size());
  if (count == 0) return;
  if (patrolType == 0) {
    // With three waypoints the order is 0, 1, 2, 0.
    nextWayPoint = nextWayPoint + 1 >= count ? 0 : nextWayPoint + 1;
  } else {
    // The current waypoint is not excluded. If it is drawn again while the tank is still inside
    // its radius, WayPoint_Mode simply draws once more on the next frame.
    nextWayPoint = Random::Range(0, count);
  }
  Send_Destination_To_WayPoint();
}

void AI_Control_CS::Send_Destination_To_WayPoint() {
  NavMeshAgent* agent = navAgent.get();
  Transform* point = WayPoint(nextWayPoint);
  if (agent && point) agent->SetDestination(point->position());
}

void AI_Control_CS::Warp_Agent_Here() {
  if (NavMeshAgent* agent = navAgent.get()) agent->Warp(transform().position());
}

// --- per frame -----------------------------------------------------------------------------------

void AI_Control_CS::Update() {
  Control_Agent();
  if (targetTransform) Search_Target();
  // If the target object vanished, Search_Target was skipped above and the state is still attack.
  // Lost_Target then resets it, and the early return leaves last frame's orders standing for this
  // frame.
  if (actionType == 1) {
    if (!targetTransform) {
      Lost_Target();
      return;
    }
    if (breakthrough) Breakthrough_Mode();
    else Chase_Mode();
  } else {
    WayPoint_Mode();
  }
  // These overrides must come after the mode step, which would overwrite them, and before
  // Auto_Drive, which reads them. They stop forward drive only; the tank may still turn towards
  // its driving angle.
  if (ceaseFire) drivingTargetDistance = 0;
  if (AI_Hand_Control_CS* hand = handScript.get(); hand && hand->isWorking) drivingTargetDistance = 0;
  Auto_Drive();
}

void AI_Control_CS::Control_Agent() {
  NavMeshAgent* agent = navAgent.get();
  if (!agent) return;
  const Vector3 here = transform().position();
  const float d = glm::length(agent->nextPosition() - here);
  // This outer limit is the full-speed leash, 15 m with the defaults, whatever the tank's present
  // speed.
  if (d > agentDistance + agentAdditionalDistance) {
    agent->SetNextPosition(here);  // pulled back to the tank
    return;
  }
  float r = 0;
  if (Wheel_Control_CS* drive = wheelControlScript.get(); drive && drive->maxSpeed > 0) {
    const float ratio = drive->currentVelocityMag / drive->maxSpeed;
    // Squaring keeps the leash short at low speed, and the cap stops a tank running above maxSpeed
    // from lengthening it further.
    r = std::min(ratio * ratio, 1.0f);
  }
  const float limit = agentDistance + agentAdditionalDistance * r;
  const float share = limit > 0 ? std::min(d / limit, 1.0f) : 1.0f;
  // The agent slows as it nears the end of its leash and stops there. With the defaults at half
  // speed, r is 0.25 and the limit 7.5 m; an agent 3 m away has a share of 0.4 and gets 38.4 m/s.
  agent->SetSpeed(agentTopSpeed * (1 - share));
}

void AI_Control_CS::WayPoint_Mode() {
  updateDestinationCount += Time::deltaTime();
  if (updateDestinationCount > updateDestinationPeriod) {
    // Sending again each period reads the waypoint's position afresh, so a waypoint that moves is
    // followed.
    Send_Destination_To_WayPoint();
    updateDestinationCount = 0;
  }
  Transform* point = WayPoint(nextWayPoint);
  if (!point) {  // the waypoint object was removed: stand
    drivingTargetAngle = 0;
    drivingTargetDistance = 0;
    return;
  }
  const Vector3 here = transform().position();
  const float c = glm::length(point->position() - here);
  if (wayPoints.size() >= 2) {
    if (c < waypointRadius) {
      Update_Next_WayPoint();  // Auto_Drive keeps last frame's driving target this frame
      return;
    }
    Set_Driving_Target_Angle_And_Distance();
    return;
  }
  if (isStaying) {
    // The extra 5 m keeps the tank from flickering between waiting and driving at the edge: with a
    // radius of 5 it settles inside 5 m and sets off again only beyond 10 m.
    if (c > waypointRadius + 5) {
      isStaying = false;
      Set_Driving_Target_Angle_And_Distance();
      return;
    }
  } else if (c < waypointRadius) {
    // A point 100 m out gives nearly the waypoint's own heading even when the tank stops off
    // centre; 3 m to the side changes it by under 2 degrees. It is fixed on arrival.
    lookAtPosition = point->position() + point->forward() * 100.0f;
    isStaying = true;
  } else {
    Set_Driving_Target_Angle_And_Distance();
    return;
  }
  drivingTargetAngle = Calculate_2D_Angle(lookAtPosition);
  drivingTargetDistance = 0;  // turn on the spot to face the look-at point
}

void AI_Control_CS::Set_Driving_Target_Angle_And_Distance() {
  NavMeshAgent* agent = navAgent.get();
  if (!agent) {
    drivingTargetAngle = 0;
    drivingTargetDistance = 0;
    return;
  }
  const std::vector<Vector3>& corners = agent->pathCorners();
  if (corners.empty()) {
    drivingTargetAngle = 0;
    drivingTargetDistance = 0;
    return;
  }
  // Steer at the agent running ahead, not at the corner.
  drivingTargetAngle = Calculate_2D_Angle(agent->nextPosition());
  const Vector3 here = transform().position();
  if (corners.size() == 1) {
    drivingTargetDistance = glm::length(corners[0] - here);
    // 180 removes the corner allowance in Auto_Drive, so the tank slows down towards the end of
    // its path.
    drivingNextCornerAngle = 180;
    return;
  }
  drivingTargetDistance = glm::length(corners[1] - here);
  if (corners.size() == 2) {
    drivingNextCornerAngle = 180;
    return;
  }
  // Both vectors start at the next corner, so a straight path makes them opposite: acos gives 180
  // and the result is 0. For a right-angle bend the cosine is 0 and the result is 90.
  const Vector3 u = here - corners[1];
  const Vector3 v = corners[2] - corners[1];
  const float lengths = glm::length(u) * glm::length(v);
  // A zero-length leg would divide by zero, so it counts as straight on. The clamp keeps rounding
  // from pushing acos outside its domain.
  const float cosine = lengths > 0 ? Clamp(glm::dot(u, v) / lengths, -1.0f, 1.0f) : -1.0f;
  drivingNextCornerAngle = 180 - std::acos(cosine) * kRadToDeg;
}

// Works in this node's own axes, z ahead and x to the right. A local point (-3, 0, 4) has length 5
// and cosine 0.8, giving about -36.9 degrees; a point straight behind gives 180, and one directly
// above or below gives 0.
float AI_Control_CS::Calculate_2D_Angle(const Vector3& targetPosition) const {
  const Vector3 local = transform().InverseTransformPoint(targetPosition);
  const float length = std::sqrt(local.x * local.x + local.z * local.z);
  if (length < 1e-15f) return 0;
  const float angle = std::acos(Clamp(local.z / length, -1.0f, 1.0f)) * kRadToDeg;
  return local.x < 0 ? -angle : angle;
}

void AI_Control_CS::Auto_Drive() {
  const float a = std::fabs(drivingTargetAngle);
  const float s = drivingTargetAngle >= 0 ? 1.0f : -1.0f;
  // From here the field holds the unsigned angle; the direction lives only in s.
  drivingTargetAngle = a;
  // The 2 degree test stands on its own so that a pivotTurnAngle below 2 still leaves a dead band
  // in which the tank does not turn.
  if (a > 2 && a > pivotTurnAngle) {  // pivot turn
    turnOrder = s;
    speedOrder = 0;
  } else if (a > 2) {
    turnOrder = s * Clamp01(a / pivotTurnAngle);
    // Zero needs its own test: with a gentle corner ahead the formula below yields a speed even at
    // distance 0, so without it a stop order would not stop the tank.
    if (drivingTargetDistance == 0) {
      speedOrder = 0;
    } else {
      // A 9 degree bend gives corner 0.8; 10 m before it, with slowDownRange 20, near is 0.8 + 0.5
      // * 0.2 = 0.9. At 15 degrees off with pivotTurnAngle 30, a right turn then gets speed 0.45
      // and a left turn 1.35, clamped to 1.
      const float corner = 1 - Clamp01(drivingNextCornerAngle / 45);
      const float near = corner + Clamp01(drivingTargetDistance / slowDownRange) * (1 - corner);
      // The signed turn on purpose: a left turn keeps the speed, a right turn lowers it.
      speedOrder = Clamp01((1 - turnOrder) * near);
    }
  } else {
    turnOrder = 0;
    if (drivingTargetDistance == 0) {
      speedOrder = 0;
    } else {
      // Heading straight, the allowance fades out at 30 degrees instead of 45, so the same bend
      // slows the tank more: 15 degrees gives 0.5 here and 0.67 above.
      const float corner = 1 - Clamp01(drivingNextCornerAngle / 30);
      speedOrder = corner + Clamp01(drivingTargetDistance / slowDownRange) * (1 - corner);
    }
  }
}

// --- stuck escape --------------------------------------------------------------------------------

void AI_Control_CS::Escape_From_Stuck() {
  Warp_Agent_Here();
  // A chasing tank has no waypoint to change to, so apart from the warp its only remedy is an
  // obstacle, and no second one is placed while the flag is up. Patrolling and breakthrough tanks
  // can pick another waypoint instead.
  if (actionType == 1 && !breakthrough) {
    if (!isEscapingFromStuck && Random::Range(0, 2) == 0) StartRoutine(Create_NavMeshObstacle_Object());
    return;
  }
  if (isEscapingFromStuck) {
    Update_Next_WayPoint();
  } else if (Random::Range(0, 3) == 0) {
    StartRoutine(Create_NavMeshObstacle_Object());
  } else {
    Update_Next_WayPoint();
  }
}

Routine AI_Control_CS::Create_NavMeshObstacle_Object() {
  // Leaving before the flag is raised means a tank without this prefab never counts as escaping.
  if (!obstaclePrefab) co_return;
  isEscapingFromStuck = true;
  Instantiate(obstaclePrefab, transform().position(), transform().rotation());
  co_await WaitForSeconds(escapeObstacleTime);
  isEscapingFromStuck = false;
}

// --- perception ----------------------------------------------------------------------------------

Vector3 AI_Control_CS::eyePosition() const {
  if (Transform* eye = eyeTransform.get()) return eye->position();
  return transform().position();
}

void AI_Control_CS::Search_Target() {
  searchingCount -= Time::deltaTime();
  if (searchingCount > 0) return;
  // Set before the checks because Lost_Target clears the counter again, which lets a newly
  // assigned target be checked on the next frame instead of a full interval later.
  searchingCount = searchingInterval;

  Transform* target = targetTransform.get();
  Transform* root = targetRootTransform.get();
  if (!target || !root || root->gameObject().CompareTag(tags::Finish)) {
    // The old target is dropped before the headquarters is asked; in the other order, Lost_Target
    // would erase a target assigned during Give_Order.
    Lost_Target();
    if (AI_Headquaters_CS* hq = AI_Headquaters_CS::instance.get()) hq->Give_Order();
    return;
  }
  const Vector3 p = target->position() + target->up() * targetUpperOffset;
  targetDistance = glm::length(p - eyePosition());
  if (targetDistance < visibilityRadius && Cast_Line_For_Searching(p)) {
    detectFlag = true;
    if (actionType == 1) {
      losingCount = lostCount;
      return;
    }
    actionType = 1;
    if (!breakthrough) {
      isStaying = false;
      Warp_Agent_Here();
      updateDestinationCount = kInfinity;  // the chase sends the destination at once
    }
    if (Aiming_Control_CS* aiming = aimingScript.get()) aiming->AI_Lock_On(target);
    return;
  }
  detectFlag = false;
  if (actionType == 1) {
    // Each failed check costs the one-second interval plus the frame time. With lostCount 10 and
    // 0.02 s frames, nine misses leave 0.82 and the tenth gives -0.2, so the target is given up
    // then.
    losingCount -= 1 + Time::deltaTime();
    if (losingCount < 0) Lost_Target();
  }
}

bool AI_Control_CS::Cast_Line_For_Searching(const Vector3& targetPosition) {
  // With deadAngle 30 a target 160 degrees off the nose is hidden (20 < 30), while one at 140 is
  // not. An attacking or woken tank skips this test and can see behind itself.
  if (actionType == 0 && !wakefulFlag && 180 - std::fabs(Calculate_2D_Angle(targetPosition)) < deadAngle)
    return false;  // in the blind cone behind the tank
  return LineReaches(eyePosition(), targetPosition, targetRootTransform.get());
}

// Tests the sight line only. Range and the blind cone are left to Search_Target, so a target that
// passes here may still go undetected after it is assigned.
bool AI_Control_CS::Check_for_Assigning(AI_Helper_CS* helper) {
  Transform* hull = helper ? helper->bodyTransform.get() : nullptr;
  if (!hull) return false;
  const Vector3 p = hull->position() + hull->up() * helper->visibilityUpperOffset;
  return LineReaches(eyePosition(), p, &hull->root());
}

void AI_Control_CS::Set_Target(AI_Helper_CS* helper) {
  Transform* hull = helper ? helper->bodyTransform.get() : nullptr;
  if (!hull) return;
  // Assigning the same hull again must not reach Lost_Target, which would break off a running
  // attack and refill the patience.
  if (targetTransform.get() == hull) return;
  // Resetting first is required, as Lost_Target clears the very references set below. The tank
  // stays on patrol until Search_Target actually sees the new target.
  Lost_Target();
  targetTransform = hull;
  targetRootTransform = &hull->root();
  targetUpperOffset = helper->visibilityUpperOffset;
}

void AI_Control_CS::Lost_Target() {
  if (!breakthrough) Warp_Agent_Here();
  actionType = 0;
  updateDestinationCount = 0;
  searchingCount = 0;
  targetTransform.Reset();
  targetRootTransform.Reset();
  detectFlag = false;
  isStaying = false;
  // Search_Target does not fill this counter when an attack begins, so without the refill here the
  // next target would start with the patience left over from the last one.
  losingCount = lostCount;
  if (Aiming_Control_CS* aiming = aimingScript.get()) {
    aiming->mode = 0;
    aiming->Switch_Mode();
  }
  Send_Destination_To_WayPoint();
}

Routine AI_Control_CS::Wake_Up_Timer() {
  wakefulFlag = true;
  // A hit at 0 s starts timer 1 and one at 3 s starts timer 2; timer 1 then finds a different id
  // and ends, so the tank stays awake until about 8 s.
  const int id = ++wakefulFlagTimerID;
  float count = Time::deltaTime();
  co_await NextFrame{};
  for (;;) {
    // A newer hit started a newer timer: that one clears the flag. Tested before the time so a
    // hit in the frame this timer runs out is not lost.
    if (wakefulFlagTimerID != id) co_return;
    if (count >= wakefulTime) {
      wakefulFlagTimerID = 0;
      wakefulFlag = false;
      co_return;
    }
    count += Time::deltaTime();
    co_await NextFrame{};
  }
}

// --- attack --------------------------------------------------------------------------------------

void AI_Control_CS::Fire_Permission() {
  Fire_Spawn_CS* muzzle = fireSpawnScript.get();
  if (!detectFlag) {
    // Permission is withdrawn as soon as sight is lost, but while the target is seen the last
    // result stands until the next line check.
    if (muzzle) muzzle->canAim = false;
    return;
  }
  // The physics step length on purpose, although this runs each frame.
  castRayCount += Time::fixedDeltaTime();
  if (castRayCount > canAimInterval) {
    castRayCount = 0;
    if (muzzle) muzzle->canAim = Set_Can_Aim();
  }
}

bool AI_Control_CS::Set_Can_Aim() {
  Fire_Spawn_CS* muzzle = fireSpawnScript.get();
  if (!muzzle) return false;
  Vector3 aimPoint;
  // The aiming control's point is preferred because that is where the gun is being laid; the
  // target's own position serves only when there is no aiming control.
  if (Aiming_Control_CS* aiming = aimingScript.get()) {
    aimPoint = aiming->targetPosition;
  } else if (Transform* target = targetTransform.get()) {
    aimPoint = target->position();
  } else {
    return false;
  }
  return LineReaches(muzzle->transform().position(), aimPoint, targetRootTransform.get());
}

void AI_Control_CS::Chase_Mode() {
  // Used below without a null test, so this method may be called only after Update has confirmed
  // that targetTransform is alive.
  Transform* target = targetTransform.get();
  updateDestinationCount += Time::deltaTime();
  if (updateDestinationCount > updateDestinationPeriod) {
    if (NavMeshAgent* agent = navAgent.get()) agent->SetDestination(target->position());
    updateDestinationCount = 0;
  }
  Fire_Permission();
  const bool endless = std::isinf(approachDistance);
  const Fire_Spawn_CS* muzzle = fireSpawnScript.get();
  const bool canAim = muzzle && muzzle->canAim;
  // With a finite distance the tank keeps closing in until its line of fire is clear, even when
  // already near enough. An infinite distance always passes and needs no clear line, so the tank
  // holds its place and only turns.
  if (targetDistance < approachDistance && (endless || canAim)) {
    drivingTargetDistance = 0;  // stop
    const float angle = Calculate_2D_Angle(target->position());
    // A target 45 degrees off leaves the hull still, while one at 75 turns it until the angle
    // falls below attackTurnAngle. With an infinite distance the hull follows at any angle.
    drivingTargetAngle = !endless && std::fabs(angle) < attackTurnAngle ? 0 : angle;
    return;
  }
  Set_Driving_Target_Angle_And_Distance();
}

void AI_Control_CS::Breakthrough_Mode() {
  WayPoint_Mode();
  Fire_Permission();
}

void AI_Control_CS::Cease_Fire() {
  ceaseFire = true;
  noAttack = true;
  Lost_Target();
}

// --- linkage -------------------------------------------------------------------------------------

void AI_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (!idScript) return;
  // Until this message arrives both references are empty, which is why the aiming and firing steps
  // test them on each use.
  aimingScript = idScript->aimingScript;
  fireSpawnScript = idScript->fireSpawnScript;
}

void AI_Control_CS::Destroyed_Linkage() {
  // The agent sits beside the hull, not below this object, so destroying this object alone would
  // leave it behind.
  if (Transform* agent = navAgentTransform.get()) Destroy(agent->gameObject());
  Destroy(gameObject());
}

void AI_Control_CS::Pause(bool isPaused) { SetEnabled(!isPaused); }

}  // namespace tb
