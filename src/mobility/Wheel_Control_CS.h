#pragma once
// The wheel drive of a tank, on the hull. Once per frame it asks its input variant for the
// driver's two axes (moveAxis: x steering -1 left..+1 right, y throttle +1 forward, negative
// backward) and turns them into a rate for the left and one for the right wheels (-1..1 each;
// a negative rate rolls a left wheel forward, a positive rate a right wheel). The driven wheels
// (Wheel_Rotate_CS) apply torque in the direction of their side's rate and cap their angular
// speed at the rate's share of maxSpeed, so a rate of 0 holds a wheel still.
//
// Once per physics step it also works on the hull: parking brake, yaw damping while not
// steering, a constant downforce, sideslip correction for the player's tank and an optional
// extra turning torque. Nothing pushes the hull forward directly.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class AI_Control_CS;
class ID_Control_CS;
class Rigidbody;
class Wheel_Control_Input_00_Base_CS;

class Wheel_Control_CS : public Component {
  TB_COMPONENT(Wheel_Control_CS, Component)
 public:
  // Speed and turn rate (m/s, rad/s) below which a tank without input counts as standing.
  static constexpr float parkingBrakeVelocity = 0.5f;
  // Seconds of standing without input before the parking brake engages.
  static constexpr float parkingBrakeLag = 0.5f;
  // Sideslip correction rate of the player's tank, m/s per second.
  static constexpr float antiSlipAcceleration = 32.0f;

  // Per-tank values (scene or template; the spawner overwrites maxSpeed).
  float wheelTorque = 5000;              // N·m on every driven wheel each physics step
  float maxSpeed = 10;                   // top rim speed of the driven wheels, m/s
  float downforce = 25000;               // N along the hull's own down axis each physics step
  float rayDistance = 1;                 // metres, ground ray of the anti-slip step
  float pivotTurnClamp = 0.5f;           // largest steering value when turning on the spot
  bool supportBrakeTurn = false;         // apply the extra turning torque
  float supportBrakeTurnTorque = 50000;  // N·m

  // Run-time state.
  float wheelLeftRate = 0;              // -1..1
  float wheelRightRate = 0;             // -1..1
  float currentVelocityMag = 0;         // hull speed, m/s, updated each frame
  float currentAngularVelocityMag = 0;  // hull turn rate, rad/s, updated each frame
  Vector2 moveAxis{0, 0};               // written by the input variant
  Ref<AI_Control_CS> aiScript;          // from "Get_ID_Script"; present on computer-driven tanks
  Ref<Transform> bodyTransform;         // the hull, from "Get_ID_Script"
  Ref<Rigidbody> bodyRigidbody;         // the hull's rigid body, from "Get_ID_Script"
  bool parkingBrake = false;
  float stoppingTime = 0;               // seconds stood still without input (see Control_Parking_Brake)
  // Parked without input and at rest (hull under restVelocity) for sleepAfter seconds: the hull
  // and its wheels are put to sleep and the drive adds no force or torque until input, a hit or a
  // contact wakes the hull.
  static constexpr float sleepAfter = 2.0f;       // seconds
  static constexpr float restVelocity = 0.02f;    // m/s and rad/s
  bool asleep = false;
  float restTime = 0;                   // seconds parked at rest
  // True while the tank sleeps: the wheels skip their drive torque.
  bool Resting() const;
  Ref<Wheel_Control_Input_00_Base_CS> inputScript;
  bool isPlayer = false;                // from "Get_ID_Script"

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // Start step: adds the input variant (Set_Input_Script) and prepares it. A drive without a
  // hull (not linked by a hub) logs an error and removes itself.
  void Initialize();
  // Adds Wheel_Control_Input_99_AI_CS when the tank has an AI, else the mobile variant.
  void Set_Input_Script();
  // moveAxis -> wheelLeftRate / wheelRightRate (mirrored steering when reversing, pivot turn
  // clamped to pivotTurnClamp, steering limited by the throttle otherwise).
  void Speed_Control();

  // Physics-step steps, in the order FixedUpdate runs them.
  void Control_Parking_Brake();
  void Anti_Spin();
  void Add_Downforce();
  void Anti_Slip();
  void Support_Brake_Turn();

  // Linkage.
  void Get_ID_Script(ID_Control_CS* idScript);
  void Pause(bool isPaused);
  void Destroyed_Linkage();
  // Waits for the next physics step, frees the hull's constraints and removes the drive.
  Routine Disable_Constraints();

  // The tank is computer-driven (aiScript names a live component).
  bool hasAiScript() const;

 private:
  void Release_Parking_Brake();
  // Sleep bookkeeping of one physics step; true while the tank sleeps (nothing more to do).
  bool Rest(Rigidbody& body);
};

}  // namespace tb
