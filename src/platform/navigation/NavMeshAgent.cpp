/*
 * Ties a scene object to an agent in the NavigationWorld, which is looked up through the
 * NavigationSystem at each use. OnEnable or Start registers the component and creates the agent;
 * OnDisable undoes both. While id_ is unset, queries return fallback values and setters just store
 * their settings for the next agent. The object stands baseOffset_ above the agent's position on
 * the mesh. Two markers link the frames: placedStamp_ tells the agent's own placements from moves
 * by other code, and cornersStale_ forces the cached path corners to be fetched again.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/math/MathUtil.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(NavMeshAgent)

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() = default;

// Run-time state such as id_ is left out, as OnEnable and Start build it anew.
void NavMeshAgent::VisitFields(FieldVisitor& v) {
  v.Field("speed", speed_);
  v.Field("angularSpeed", angularSpeed_);
  v.Field("acceleration", acceleration_);
  v.Field("stoppingDistance", stoppingDistance_);
  v.Field("radius", radius_);
  v.Field("height", height_);
  v.Field("baseOffset", baseOffset_);
  v.Field("obstacleAvoidanceType", obstacleAvoidanceType_);
  v.Field("updatePosition", updatePosition_);
  v.Field("updateRotation", updateRotation_);
}

// Null when there is no navigation system, so callers test it before each use.
NavigationWorld* NavMeshAgent::Navigation() const {
  NavigationSystem* system = NavigationSystem::Find();
  return system ? &system->navigation() : nullptr;
}

// Applies the limits of the setters again, because VisitFields exposes the fields without going
// through them: a radius of -1 goes out as 0 and an avoidance type of 7 as 4.
NavAgentSettings NavMeshAgent::Settings() const {
  NavAgentSettings s;
  s.radius = std::max(0.0f, radius_);
  s.height = std::max(0.1f, height_);
  s.speed = std::max(0.0f, speed_);
  s.acceleration = std::max(0.0f, acceleration_);
  s.stoppingDistance = std::max(0.0f, stoppingDistance_);
  s.avoidance = NavAvoidance(std::clamp(obstacleAvoidanceType_, 0, 4));
  s.separationWeight = 0;
  return s;
}

// Without an agent nothing is sent; CreateAgent passes the stored values on later.
void NavMeshAgent::PushSettings() {
  NavigationWorld* nav = Navigation();
  if (nav && id_) nav->SetAgentSettings(id_, Settings());
}

void NavMeshAgent::OnEnable() {
  NavigationSystem* system = NavigationSystem::Find();
  if (!system) return;  // Start says so
  // Start may register as well, so the flag prevents a second registration.
  if (!registered_) {
    system->Register(*this);
    registered_ = true;
  }
  // While a scene loads, its mesh is built after OnEnable (OnSceneLoaded): Start makes the
  // agent then, or says that there is no mesh.
  if (system->navigation().hasNavMesh() || started_) CreateAgent();
}

void NavMeshAgent::Start() {
  // Set before the early returns, so a later OnEnable creates the agent itself instead of leaving
  // it to Start.
  started_ = true;
  // OnEnable has already made the agent.
  if (id_) return;
  NavigationSystem* system = NavigationSystem::Find();
  if (!system) {
    log::Error("NavMeshAgent on '{}': the world has no navigation system; the agent stands still",
               gameObject().path());
    return;
  }
  if (!registered_) {
    system->Register(*this);
    registered_ = true;
  }
  CreateAgent();
}

// The flag is cleared even when the system is already gone, so enabling again registers anew.
void NavMeshAgent::OnDisable() {
  RemoveAgent();
  if (registered_) {
    if (NavigationSystem* system = NavigationSystem::Find()) system->Unregister(*this);
    registered_ = false;
  }
}

// Does nothing when an agent exists, so OnEnable and Start can both call it.
void NavMeshAgent::CreateAgent() {
  NavigationWorld* nav = Navigation();
  if (!nav || id_) return;
  const std::string name = gameObject().path();
  NavAgentSettings s = Settings();
  s.name = name;
  // The agent lives at mesh level: an object at y 5 with a base offset of 1 puts it at y 4.
  id_ = nav->AddAgent(s, transform().position() - Vector3(0, baseOffset_, 0));
  cornersStale_ = true;
  PlaceObject();
}

void NavMeshAgent::RemoveAgent() {
  if (!id_) return;
  if (NavigationWorld* nav = Navigation()) nav->RemoveAgent(id_);
  // Dropped even if the world is gone, so no later call uses an old id.
  id_ = {};
  corners_.clear();
  cornersStale_ = true;
}

void NavMeshAgent::PlaceObject() {
  NavigationWorld* nav = Navigation();
  if (!nav || !id_ || !updatePosition_) return;
  transform().SetPosition(nav->nextPosition(id_) + Vector3(0, baseOffset_, 0));
  // Read after SetPosition, or the agent's own placement would look like a move by code and cause
  // a warp.
  placedStamp_ = transform().changeStamp();
}

// Runs before the crowd update. A stamp other than the recorded one means that something else
// changed the transform since. With updatePosition_ off, object and agent may drift apart on
// purpose, so no warp follows.
void NavMeshAgent::WarpIfMovedByCode() {
  if (!id_ || !updatePosition_ || transform().changeStamp() == placedStamp_) return;
  NavigationWorld* nav = Navigation();
  if (!nav) return;
  nav->Warp(id_, transform().position() - Vector3(0, baseOffset_, 0));
  cornersStale_ = true;
  // Puts the object on the point the agent really reached and renews the stamp, without which the
  // warp would repeat.
  PlaceObject();
}

// Runs after the crowd update and carries its result over to the object.
void NavMeshAgent::FollowAgent(float dt) {
  cornersStale_ = true;
  NavigationWorld* nav = Navigation();
  if (!nav || !id_) return;
  Transform& t = transform();
  if (updateRotation_) {
    const Vector3 v = nav->velocity(id_);
    // Compares squares, so the object keeps its heading at 0.1 m/s or less on the ground plane,
    // where the direction means little.
    if (v.x * v.x + v.z * v.z > 0.01f) {
      // Yaw is measured from +z towards +x, hence x before z: a velocity along +x gives 90
      // degrees.
      const float target = std::atan2(v.x, v.z) * kRadToDeg;
      // At 120 degrees per second and a dt of 0.05 the object turns by at most 6 degrees.
      const float yaw = MoveTowardsAngle(t.eulerAngles().y, target, angularSpeed_ * dt);
      // Pitch and roll are set to zero, so the object stays upright on slopes.
      t.SetRotation(QuatFromEuler(0, yaw, 0));
    }
  }
  if (updatePosition_) t.SetPosition(nav->nextPosition(id_) + Vector3(0, baseOffset_, 0));
  // Taken after both the turn and the move, so neither counts as a move by code.
  placedStamp_ = t.changeStamp();
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  NavigationWorld* nav = Navigation();
  cornersStale_ = true;
  return nav && id_ && nav->SetDestination(id_, target);
}

// Without an agent this is the origin, which can also be a real destination.
Vector3 NavMeshAgent::destination() const {
  NavigationWorld* nav = Navigation();
  return nav && id_ ? nav->destination(id_) : Vector3(0);
}

void NavMeshAgent::ResetPath() {
  if (NavigationWorld* nav = Navigation(); nav && id_) nav->ResetPath(id_);
  cornersStale_ = true;
}

bool NavMeshAgent::isStopped() const {
  NavigationWorld* nav = Navigation();
  return nav && id_ && nav->isStopped(id_);
}

void NavMeshAgent::SetStopped(bool stopped) {
  if (NavigationWorld* nav = Navigation(); nav && id_) nav->SetStopped(id_, stopped);
}

// position is at mesh level; PlaceObject adds the base offset. It also runs after a refused warp
// and then sets the object to where the agent is.
bool NavMeshAgent::Warp(const Vector3& position) {
  NavigationWorld* nav = Navigation();
  if (!nav || !id_) return false;
  cornersStale_ = true;
  const bool ok = nav->Warp(id_, position);
  PlaceObject();
  return ok;
}

// Without an agent, derives the mesh-level position from the object.
Vector3 NavMeshAgent::nextPosition() const {
  NavigationWorld* nav = Navigation();
  if (nav && id_) return nav->nextPosition(id_);
  return transform().position() - Vector3(0, baseOffset_, 0);
}

void NavMeshAgent::SetNextPosition(const Vector3& position) {
  NavigationWorld* nav = Navigation();
  if (!nav || !id_) return;
  nav->SetNextPosition(id_, position);
  cornersStale_ = true;
  PlaceObject();
}

Vector3 NavMeshAgent::velocity() const {
  NavigationWorld* nav = Navigation();
  return nav && id_ ? nav->velocity(id_) : Vector3(0);
}

bool NavMeshAgent::hasPath() const {
  NavigationWorld* nav = Navigation();
  return nav && id_ && nav->hasPath(id_);
}

bool NavMeshAgent::pathPending() const {
  NavigationWorld* nav = Navigation();
  return nav && id_ && nav->pathPending(id_);
}

NavPathStatus NavMeshAgent::pathStatus() const {
  NavigationWorld* nav = Navigation();
  return nav && id_ ? nav->pathStatus(id_) : NavPathStatus::Invalid;
}

// Zero also stands for no agent or no path, so it does not prove arrival by itself.
float NavMeshAgent::remainingDistance() const {
  NavigationWorld* nav = Navigation();
  return nav && id_ ? nav->remainingDistance(id_) : 0.0f;
}

// Fetches the corners at most once per frame unless a call has marked them stale. The returned
// reference is to the cache, so a later refill changes what the caller sees.
const std::vector<Vector3>& NavMeshAgent::pathCorners() const {
  const long long frame = Time::frameCount();
  if (cornersStale_ || cornersFrame_ != frame) {
    NavigationWorld* nav = Navigation();
    if (nav && id_) {
      nav->PathCorners(id_, corners_);
    } else {
      corners_.clear();
    }
    cornersFrame_ = frame;
    cornersStale_ = false;
  }
  return corners_;
}

bool NavMeshAgent::isOnNavMesh() const {
  NavigationWorld* nav = Navigation();
  return nav && id_ && nav->isOnNavMesh(id_);
}

// The limited value is stored even without an agent, so one created later starts with it.
void NavMeshAgent::SetSpeed(float metresPerSecond) {
  speed_ = std::max(0.0f, metresPerSecond);
  if (NavigationWorld* nav = Navigation(); nav && id_) nav->SetSpeed(id_, speed_);
}

// Sends the whole set of settings, so other stored values go along with the new one.
void NavMeshAgent::SetAcceleration(float metresPerSecondSquared) {
  acceleration_ = std::max(0.0f, metresPerSecondSquared);
  PushSettings();
}

void NavMeshAgent::SetStoppingDistance(float metres) {
  stoppingDistance_ = std::max(0.0f, metres);
  if (NavigationWorld* nav = Navigation(); nav && id_) nav->SetStoppingDistance(id_, stoppingDistance_);
}

void NavMeshAgent::SetRadius(float metres) {
  radius_ = std::max(0.0f, metres);
  PushSettings();
}

void NavMeshAgent::SetHeight(float metres) {
  height_ = std::max(0.1f, metres);
  PushSettings();
}

void NavMeshAgent::SetObstacleAvoidanceType(int quality) {
  obstacleAvoidanceType_ = std::clamp(quality, 0, 4);
  PushSettings();
}

}  // namespace tb
