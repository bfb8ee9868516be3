#pragma once
// A navigation agent on a scene object: the object follows an agent that the crowd moves
// along the navigation mesh towards its destination, once per frame (see NavigationSystem).
//
// Lifecycle: the agent is made when the component is enabled (or, when the scene's mesh is not
// built yet, at its Start) at the object's position, and removed when the component is
// disabled or removed. In a scene without a navigation mesh it logs one error and stands still.
// Moving the object by code teleports the agent there (Warp) at the next frame.
#include <vector>

#include "platform/math/Types.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/object/Component.h"

namespace tb {

class NavigationWorld;

class NavMeshAgent : public Component {
  TB_COMPONENT(NavMeshAgent, Component)
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  // Plans a path to the mesh point nearest to target (found during the next frames). False
  // when the agent has no place on a mesh or no mesh point lies near target.
  bool SetDestination(const Vector3& target);
  Vector3 destination() const;
  // Forgets the destination; the agent brakes to a stop.
  void ResetPath();
  // A stopped agent keeps its path but brakes and stays until resumed.
  bool isStopped() const;
  void SetStopped(bool stopped);
  // Teleports (zero velocity) to the mesh point nearest to position; the object follows at
  // once. False when no mesh point lies near.
  bool Warp(const Vector3& position);
  // The simulated position, world space. Setting it moves the agent along the mesh towards
  // position (placed at the nearest mesh point when walls are in the way); the object follows
  // at once.
  Vector3 nextPosition() const;
  void SetNextPosition(const Vector3& position);
  Vector3 velocity() const;  // m/s, world space

  bool hasPath() const;
  bool pathPending() const;
  NavPathStatus pathStatus() const;
  float remainingDistance() const;  // m along the path's corners; 0 without a path
  // Corner points of the current path: corner 0 is where the agent stands, the last is the end
  // of the path; empty without a path. Valid until the agent changes or the next frame.
  const std::vector<Vector3>& pathCorners() const;
  bool isOnNavMesh() const;

  // Per-scene values; setters apply at once.
  float speed() const { return speed_; }  // m/s, top speed
  void SetSpeed(float metresPerSecond);
  float acceleration() const { return acceleration_; }  // m/s²
  void SetAcceleration(float metresPerSecondSquared);
  float angularSpeed() const { return angularSpeed_; }  // degrees/s the object turns to face its way
  void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
  float stoppingDistance() const { return stoppingDistance_; }  // m before the path end
  void SetStoppingDistance(float metres);
  float radius() const { return radius_; }  // m, for steering around other agents
  void SetRadius(float metres);
  float height() const { return height_; }
  void SetHeight(float metres);
  float baseOffset() const { return baseOffset_; }  // m the object stands above the mesh
  void SetBaseOffset(float metres) { baseOffset_ = metres; }
  // 0 none, 1 low .. 4 high quality of avoiding other agents.
  int obstacleAvoidanceType() const { return obstacleAvoidanceType_; }
  void SetObstacleAvoidanceType(int quality);
  // Whether the object follows the agent's position / turns to face its velocity.
  bool updatePosition() const { return updatePosition_; }
  void SetUpdatePosition(bool follow) { updatePosition_ = follow; }
  bool updateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool turn) { updateRotation_ = turn; }

  NavAgentId id() const { return id_; }

 private:
  friend class NavigationSystem;
  NavigationWorld* Navigation() const;
  NavAgentSettings Settings() const;
  void PushSettings();
  void CreateAgent();
  void RemoveAgent();
  // Called by the NavigationSystem around the crowd update.
  void WarpIfMovedByCode();
  void FollowAgent(float dt);
  void PlaceObject();

  // Per-scene values.
  float speed_ = 10;
  float angularSpeed_ = 120;
  float acceleration_ = 20;
  float stoppingDistance_ = 0;
  float radius_ = 2;
  float height_ = 2.5f;
  float baseOffset_ = 0;
  int obstacleAvoidanceType_ = 4;
  bool updatePosition_ = true;
  bool updateRotation_ = true;

  // Run-time state.
  NavAgentId id_;
  bool registered_ = false;
  bool started_ = false;
  unsigned placedStamp_ = 0;  // the object's change stamp after the agent last placed it
  mutable std::vector<Vector3> corners_;
  mutable long long cornersFrame_ = -1;
  mutable bool cornersStale_ = true;
};

}  // namespace tb
