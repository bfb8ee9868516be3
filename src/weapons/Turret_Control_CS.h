#pragma once
// The turret drive, on the turret node (whose parent at start is the hull). Each physics step
// it yaws the turret about its local vertical axis towards the aiming control's point, leading
// a moving target by the shell's flight time, or back to centre once tracking stops; the turn
// follows the approach law (TurnLaw). isReady tells the computer player's trigger that the
// yaw error is at most 2 degrees. At destruction the turret is blown off the hull as a free body.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Aiming_Control_CS;
class ID_Control_CS;

class Turret_Control_CS : public Component {
  TB_COMPONENT(Turret_Control_CS, Component)
 public:
  // Per-tank values.
  float rotationSpeed = 15;        // full-rate yaw speed, degrees per second
  float accelerationTime = 0.2f;   // seconds from rate 0 to full
  float decelerationTime = 0.2f;   // seconds from full rate to 0

  // Run-time state.
  Ref<Transform> thisTransform;    // the turret node
  Ref<Transform> parentTransform;  // its parent at start (the hull)
  Ref<Aiming_Control_CS> aimingControlScript;  // from "Get_ID_Script"
  bool isTurning = false;          // a motion is in progress
  bool isTracking = false;         // following the aim point (false: returning to centre)
  float angleY = 0;                // local yaw, degrees; accumulates without wrapping
  Vector3 currentLocalAngles{0.0f};  // written each step; x and z as at start
  float turnRate = 0;              // -1..1
  float previousTurnRate = 0;
  float bulletVelocity = 250;      // muzzle speed, m/s (the tank's Fire_Spawn_CS, by linkage)
  bool isReady = true;             // the last automatic step ended within 2 degrees

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void FixedUpdate() override;

  // Start pose: node, parent, local angles.
  void Initialize();
  void Start_Tracking();
  // Tracking ends; the turret swings back to centre.
  void Stop_Tracking();
  // One automatic step of the fixed physics step length.
  void Auto_Turn();
  // The yaw in degrees (-180..180) of a world point in the frame of parentTransform.
  float Target_Yaw(const Vector3& worldPoint) const;

  // Linkage.
  void Get_ID_Script(ID_Control_CS* idScript);
  // Gives the turret a rigid body of its own (100 kg), kicks it upwards off the hull with a
  // random impulse, moves it out from under the hull and removes this drive.
  void Destroyed_Linkage();
  void Pause(bool isPaused);
};

}  // namespace tb
