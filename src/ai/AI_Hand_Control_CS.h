#pragma once
// The bumper of an AI tank: a trigger box in front of the hull, on an object below the AI object.
// It stretches forward with the tank's speed (length maxSpeed × (speed / maxSpeed)², so a
// standing tank's hand reaches nothing), holds the tank back (isWorking) while it touches another
// rigid body, and after 2 s of contact asks the AI to escape (AI_Control_CS.Escape_From_Stuck).
// The brake releases after as long as the contact lasted, up to 2 s.
//
// At start the hand object goes to layer 2 (no ray of the game sees it), its renderer is hidden
// and its collider made a trigger. Timing: per frame, scaled time.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class AI_Control_CS;
class Collider;
class ID_Control_CS;
class Wheel_Control_CS;

class AI_Hand_Control_CS : public Component {
  TB_COMPONENT(AI_Hand_Control_CS, Component)
 public:
  // Layer of the hand: the engine's ray-ignoring layer, which every mask of the game leaves out.
  static constexpr int handLayer = 2;
  // Seconds of contact before an escape.
  static constexpr float touchTime = 2.0f;
  // Shortest length of the box, m: a box of no length is no collider shape, so a standing tank
  // keeps this sliver at the hand's back edge.
  static constexpr float minLength = 0.01f;
  // The box is rebuilt in the physics world whenever its length changes, so the length moves in
  // steps of this share of the full length (and always reaches the shortest and full length).
  static constexpr float lengthStep = 0.05f;

  // Run-time state.
  bool isWorking = false;     // the brake is on
  bool isTouching = false;    // a rigid body is inside the hand now
  float touchCount = 0;       // s: up while touching, down after the contact ends
  Ref<Collider> touchCollider;
  Ref<AI_Control_CS> aiScript;              // from "Get_ID_Script"
  Ref<Wheel_Control_CS> wheelControlScript;  // from "Get_ID_Script"
  Ref<Transform> thisTransform;
  Vector3 currentPos{0, 0, 0};    // local position being applied
  Vector3 currentScale{1, 1, 1};  // local scale being applied
  float initialPosZ = 0;          // local forward position at start (the hand's back edge)
  float maxScale = 0;             // the drive's maxSpeed at start: the full length, m

  void Start() override;
  void Update() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  void Initialize();
  // Stretches the hand with the tank's speed.
  void Control_Scale();
  // Counts the contact and releases the brake (only while isWorking).
  void Auto_Brake();

  void Get_ID_Script(ID_Control_CS* idScript);
  void Pause(bool isPaused);

 private:
  float appliedLength_ = -1;
};

}  // namespace tb
