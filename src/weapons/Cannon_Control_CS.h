#pragma once
// The cannon drive, on the cannon node (whose parent at start is the turret). Each physics step
// it pitches the cannon about its local lateral axis to the ballistic elevation of the aiming
// control's point for the shell's muzzle speed, or back to centre once tracking stops, within
// [start pitch - maxElevation, start pitch + maxDepression] (positive pitch lowers the muzzle).
// The turn follows the approach law (TurnLaw). At destruction the cannon droops to full depression.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Aiming_Control_CS;
class ID_Control_CS;

class Cannon_Control_CS : public Component {
  TB_COMPONENT(Cannon_Control_CS, Component)
 public:
  // Per-tank values. At start maxElevation and maxDepression are replaced by the lower and
  // upper bound of the local pitch (start pitch - maxElevation, start pitch + maxDepression).
  float rotationSpeed = 10;        // full-rate pitch speed, degrees per second
  float accelerationTime = 0.2f;
  float decelerationTime = 0.2f;
  float maxElevation = 15;         // degrees above the start pitch
  float maxDepression = 10;        // degrees below the start pitch

  // Run-time state.
  Ref<Transform> thisTransform;        // the cannon node
  Ref<Transform> turretBaseTransform;  // its parent at start (the turret)
  Ref<Aiming_Control_CS> aimingScript;  // from "Get_ID_Script"
  bool isTurning = false;
  bool isTracking = false;
  float angleX = 0;                    // local pitch, degrees; positive tilts the muzzle down
  Vector3 currentLocalAngles{0.0f};    // written each step; y and z as at start
  float turnRate = 0;
  float previousTurnRate = 0;
  float bulletVelocity = 250;          // muzzle speed, m/s (by linkage)
  bool isReady = true;                 // the last automatic step ended within 2 degrees

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void FixedUpdate() override;

  // Start pose and the pitch bounds.
  void Initialize();
  void Start_Tracking();
  void Stop_Tracking();
  void Auto_Turn();
  // Ballistic elevation of a world point above the horizon, relative to the turret's own tilt, degrees.
  float Target_Elevation(const Vector3& worldPoint) const;

  // Linkage.
  void Get_ID_Script(ID_Control_CS* idScript);
  // Full depression, then this drive is removed.
  void Destroyed_Linkage();
  void Pause(bool isPaused);
};

}  // namespace tb
