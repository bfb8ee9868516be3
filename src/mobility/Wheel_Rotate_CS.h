#pragma once
// A driven wheel: a rigid body with a sphere collider that spins about its own y axis (the
// axle). Each physics step it applies the drive's full wheel torque in the direction of its
// side's rate and caps its angular speed at |rate| x maxAngVelocity, so a rate of 0 holds it
// still. Each frame it resets its local tilt to the built one, so it can only spin about y.
//
// Side: a wheel whose position in its parent's frame has y > 0 is a left wheel.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class ID_Control_CS;
class Rigidbody;
class Wheel_Control_CS;

class Wheel_Rotate_CS : public Component {
  TB_COMPONENT(Wheel_Rotate_CS, Component)
 public:
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // Start step: puts the wheel on Wheels_Layer, finds its side, its body and its top angular
  // speed (the drive's maxSpeed at this moment / the sphere's radius, rad/s). A wheel without a
  // rigid body, a sphere collider or a linked drive logs an error and removes itself.
  void Initialize();
  // Per frame: local angles = (initial x, current y, initial z).
  void Stabilize_Wheel();
  // Per physics step: torque and angular-speed cap from the side's rate.
  void Drive_Wheel();

  void Get_ID_Script(ID_Control_CS* idScript);
  void Pause(bool isPaused);
  // Locks the wheel (infinite angular drag) and removes this component.
  void Destroyed_Linkage();

  // Run-time state.
  bool isLeft = false;
  Ref<Rigidbody> thisRigidbody;
  float maxAngVelocity = 0;  // rad/s
  Ref<Wheel_Control_CS> controlScript;
  Ref<Transform> thisTransform;
  Vector3 initialAngles{0, 0, 0};  // degrees, the wheel's local angles
  Quaternion axleInverse{1, 0, 0, 0};  // undoes the wheel's local x and z angles
};

}  // namespace tb
