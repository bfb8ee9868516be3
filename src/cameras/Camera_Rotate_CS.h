#pragma once
// The pivot of the camera rig, the rig root's child. It turns the main camera around the
// followed tank: yaw about its local y axis, elevation about its local z axis (the camera sits on
// the pivot's local +x axis, looking back at the pivot). Its input variant writes rotationInput
// once per frame; each physics step adds it to the target angles and eases the pivot towards
// them. Nothing turns while the rig's camera is off (the gun sight is in use).
//
// Angles are local Euler degrees (x, y, z) relative to the rig root. The initial angles must
// look along the rig root's forward: Look_At_Target measures yaw from there.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Camera;
class Camera_Rotate_Input_00_Base_CS;

class Camera_Rotate_CS : public Component {
  TB_COMPONENT(Camera_Rotate_CS, Component)
 public:
  // Lowest and highest elevation target, degrees.
  static constexpr float kMinElevation = -10;
  static constexpr float kMaxElevation = 90;

  // Per-scene values.
  Ref<Camera> mainCamera;      // rotation works only while it is on; default: first camera below
  bool useDemoCamera = false;  // the demo variant circles the tank on its own

  // Run-time state.
  Vector3 rotationInput{0.0f};  // degrees to add per physics step (y yaw, z elevation; x unused)
  Ref<Transform> thisTransform;    // the pivot
  Ref<Transform> parentTransform;  // the rig root
  Vector3 initialAngles{0.0f};     // the pivot's local angles at creation
  Vector3 currentAngles{0.0f};     // applied to the pivot
  Vector3 targetAngles{0.0f};      // where the pivot is heading
  Ref<Camera_Rotate_Input_00_Base_CS> inputScript;
  Vector3 currentRotationVelocity{0.0f};  // smooth-damp states of y and z, degrees per second

  // The pivot of the running scene: the last one created.
  static inline Ref<Camera_Rotate_CS> instance;

  // Publishes instance, takes the initial angles, finds mainCamera, adds and prepares the input
  // variant (demo or mobile).
  void Awake() override;
  // Reads the variant, then scales rotationInput by physics step / frame time so that the turn
  // per second does not depend on the frame rate.
  void Update() override;
  // Rotate() while the camera is on.
  void FixedUpdate() override;
  void VisitFields(FieldVisitor& v) override;

  // One physics step of rotation: target += input (elevation clamped), ease y and z towards the
  // target (smooth time two physics steps), apply to the pivot.
  void Rotate();
  // Sets the yaw target so that the camera looks towards a world position.
  void Look_At_Target(Vector3 targetPos);
  // Look_At_Target, then jumps there at once (current = target) and applies one Rotate().
  void Enable_Camera(Vector3 targetPos);
  // Current and target angles back to the initial ones (the easing's rates stop as well).
  void Reset();
  // "Pause": no input, no rotation while paused.
  void Pause(bool isPaused);
};

}  // namespace tb
