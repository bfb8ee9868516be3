#pragma once
// The root of the third-person camera rig (three levels: this root, the pivot with
// Camera_Rotate_CS, the main camera with Camera_Zoom_CS and Camera_Avoid_Obstacle_CS). After all
// frame updates the root stands `offset` metres above the followed hull; it never turns with the
// hull, except that Set_Follow_Target gives it the hull's yaw once.
#include "core/CameraRigLink.h"
#include "platform/object/Component.h"

namespace tb {

class Camera;

class Camera_Manager_CS : public Component, public CameraRigLink {
  TB_COMPONENT(Camera_Manager_CS, Component)
 public:
  // Per-scene value: the rig's camera; when left empty, the first camera below the rig.
  Ref<Camera> mainCamera;

  // Run-time state.
  Ref<Transform> thisTransform;   // the rig root
  Ref<Transform> targetTranform;  // the followed hull, none until a player tank starts
  float offset = 0;               // height of the rig root above the hull, metres

  // The rig of the running scene: the last one created (absent once it is removed).
  static inline Ref<Camera_Manager_CS> instance;

  // Publishes instance, finds and switches on mainCamera.
  void Awake() override;
  // The follow step.
  void LateUpdate() override;
  void VisitFields(FieldVisitor& v) override;

  // Follows target (a hull) from now on, offset metres above it: the rig root takes the
  // target's yaw, the pivot's angles return to their initial values and the obstacle avoidance
  // learns which tank's parts are never obstacles. Called by the player tank's hub.
  void Set_Follow_Target(Transform* target, float offset) override;
  // Switches the rig's camera on or off.
  void Control_Main_Camera(bool isEnabled);
  // "Pause": no follow step while paused; the root snaps to its target once right away.
  void Pause(bool isPaused);

 private:
  void Follow();
};

}  // namespace tb
