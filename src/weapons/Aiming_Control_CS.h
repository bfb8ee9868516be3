#pragma once
// The aim of one tank, on its hull: which enemy it is locked on, the world point the gun must
// reach (targetPosition) and the player's fine offsets (adjustAngle). It moves nothing itself:
// the turret and cannon drives read it every physics step, the aiming HUD every frame.
//
// Modes: 0 no target (turret and cannon swing back to centre), 1 a free world point that travels
// with the own hull, 2 locked on a target's hull (the point sits at targetOffset in the target's
// own axes). The player locks by touch (Touch_Lock, through the touch input variant) or by
// cycling (Auto_Lock); the computer player through AI_Lock_On. Candidates come from the AI
// headquarters' lists (TankListLink); a tank whose root is tagged "Finish" is never a target.
// A lock swings the main camera towards the target one physics step later.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Aiming_Control_Input_00_Base_CS;
class Cannon_Control_CS;
class ID_Control_CS;
class Rigidbody;
class Turret_Control_CS;

class Aiming_Control_CS : public Component {
  TB_COMPONENT(Aiming_Control_CS, Component)
 public:
  // Largest angle in degrees between the touch ray and a tank for the touch to select it.
  static constexpr float angleRange = 10;

  bool useAutoLead = false;                   // turret leads a moving target; true for every started tank
  Ref<Turret_Control_CS> turretControlScript;  // found at start on the hull or below it
  Ref<Cannon_Control_CS> cannonControlScript;  // found at start on the hull or below it
  bool useAutoTurn = false;                   // turret and cannon follow the aim point; true once started
  int mode = 0;                               // aim mode 0, 1 or 2 (per scene: the starting mode)
  Ref<Transform> rootTransform;               // the tank root, from "Get_ID_Script"
  Ref<Rigidbody> bodyRigidbody;               // the own hull's body, from "Get_ID_Script"
  Vector3 targetPosition{0.0f};               // the aim point, world space (per scene: the start point)
  Ref<Transform> targetTransform;             // the locked target's hull, or none
  Vector3 targetOffset{0.0f};                 // point on the target in its own axes, metres
  Ref<Rigidbody> targetRigidbody;             // the locked target's body, for the lead
  Vector3 adjustAngle{0.0f};                  // player offsets, degrees: x turret yaw, y cannon elevation
  int thisRelationship = 0;                   // own side, from "Get_ID_Script"
  float turretTurnRate = 0;                   // not used by the battle
  float cannonTurnRate = 0;                   // not used by the battle
  Ref<Aiming_Control_Input_00_Base_CS> inputScript;  // the touch variant; none on computer-driven tanks
  bool isPlayer = false;                      // from "Get_ID_Script"
  bool isAI = false;                          // from "Get_ID_Script"

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  // The player's input variant reads the touch controls.
  void Update() override;
  // The aim point follows the target (or travels with the hull in mode 1).
  void FixedUpdate() override;

  // Start step: finds the drives, hands itself to the aim and lead markers (player's tank) and,
  // unless the tank is computer-driven, attaches and prepares the touch input variant.
  void Initialize();
  // Applies mode to the drives: 0 stop tracking, 1 and 2 start tracking (0 and 1 drop the target).
  void Switch_Mode();
  // Selects the enemy closest to the main camera's ray through screenPos (pixels, z unused)
  // within angleRange degrees; touching the own tank instead releases the lock.
  void Touch_Lock(Vector3 screenPos);
  // direction 0: the next enemy to the left of the current aim point, 1: to the right (both wrap
  // round to the farthest on the other side), 2: the one nearest the screen centre.
  void Auto_Lock(int direction);
  // The computer player's lock on a tank's hull node (targetOffset is kept).
  void AI_Lock_On(Transform* targetHull);
  // A new random point on the target: x -0.5..0.5, y 0..1, z -1..1 metres.
  void AI_Random_Offset();
  // mode 0 and Switch_Mode.
  void Lock_Off();
  // Waits for the next physics step, then turns the main camera towards the target.
  Routine Send_Target_Position();

  // Linkage.
  void Get_ID_Script(ID_Control_CS* idScript);
  // Removes the input variant and this component.
  void Destroyed_Linkage();
  // No input and no aim-point updates while paused.
  void Pause(bool isPaused);

  // Signed horizontal bearing of a world point from the main camera, degrees (negative to the
  // left); 0 without a main camera.
  static float CameraBearing(const Vector3& worldPoint);

 protected:
  // Attaches the touch input variant as inputScript.
  virtual void Set_Input_Script();

 private:
  void Lock(Transform* hull);
  void Trace_Lock(Transform& hull) const;
};

}  // namespace tb
