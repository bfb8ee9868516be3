#pragma once
// Shortens the rig camera's boom (its local x, the distance from the pivot) when something
// stands between the pivot and the camera. Each physics step while the camera is on and a tank
// is followed: a ray from the pivot towards the camera (Layer_Settings_CS::Layer_Mask) looks
// for an obstacle that is not part of the followed tank. Sightings that add up to more than
// cameraAvoidLag seconds pull the boom in to the obstacle (within cameraAvoidMinDist..
// cameraAvoidMaxDist); one step without an obstacle lets it out again to its former length.
// The boom changes length at cameraAvoidMoveSpeed metres per second.
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/physics/Physics.h"

namespace tb {

class Camera;

class Camera_Avoid_Obstacle_CS : public Component {
  TB_COMPONENT(Camera_Avoid_Obstacle_CS, Component)
 public:
  // Per-scene value: the rig's camera; default: the camera on this object.
  Ref<Camera> mainCamera;

  // Run-time state.
  Ref<Transform> thisTransform;    // the camera
  Ref<Transform> parentTransform;  // the pivot
  Vector3 currentLocalPos{0.0f};   // the camera's local position at start
  float currentDistance = 0;       // boom length now, metres
  float targetDistance = 0;        // boom length aimed for, metres
  bool isAvoidingObstacle = false;
  float hittingTime = 0;     // seconds an obstacle has been seen while not avoiding
  float storedDistance = 0;  // boom length to return to after the obstacle
  Ref<Transform> targetRoot;  // root of the followed tank: its parts are never obstacles

  // The obstacle avoidance of the running scene: the last one created.
  static inline Ref<Camera_Avoid_Obstacle_CS> instance;

  void Awake() override;
  // Takes the camera, its parent (the pivot) and the boom length. Without a camera or pivot the
  // component logs an error and removes itself.
  void Start() override;
  // Avoid_Obstacle() then Move(), while the camera is on and a tank is followed.
  void FixedUpdate() override;
  void VisitFields(FieldVisitor& v) override;

  void Avoid_Obstacle();
  void Move();
  // The followed tank: targetRoot becomes the root above target.
  void Get_Target(Transform* target);
  // "Pause": no avoidance while paused.
  void Pause(bool isPaused);

 private:
  std::vector<RaycastHit> hits_;  // reused by every step's ray
};

}  // namespace tb
