#include "mobility/Wheel_Control_Input_02_Mobile_CS.h"

#include <cmath>

#include "core/Key_Bindings_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/math/MathUtil.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(Wheel_Control_Input_02_Mobile_CS)

void Wheel_Control_Input_02_Mobile_CS::Get_Input() {
  Wheel_Control_CS* drive = wheelControlScript.get();
  if (!drive) return;
  const float dt = Time::deltaTime();

  // A drive button released in a turn leaves the throttle no higher than the share of the top
  // speed the hull has: the turn brakes one side, so its throttle is well above the tank's speed,
  // and holding that on once the steering has gone would drive both sides at it (a surge, not a
  // coast). Released on a straight course the throttle coasts down from where it was.
  const bool driveButton = Key_Bindings_CS::IsForwardButtonPressing || Key_Bindings_CS::IsBackwardButtonPressing;
  if (driveButtonHeld && !driveButton && currentAxis.x != 0 && drive->maxSpeed > 0) {
    const float share = Clamp(drive->currentVelocityMag / drive->maxSpeed, 0.0f, 1.0f);
    if (std::fabs(currentAxis.y) > share) currentAxis.y = currentAxis.y > 0 ? share : -share;
  }
  driveButtonHeld = driveButton;

  // Steering: left wins when both are held. Pressed, it follows within about a frame; released,
  // it is 0 at once. (Smoothed down it would only approach 0, through some thirty frames of
  // values too small to steer that still counted as steering, with no yaw damping and the
  // throttle held: a released turn went on for 11-14 degrees, further at lower frame rates.)
  const float steer = Key_Bindings_CS::IsLeftButtonPressing ? -1.0f : (Key_Bindings_CS::IsRightButtonPressing ? 1.0f : 0.0f);
  targetAxis.x = steer;
  if (steer == 0) {
    currentAxis.x = 0;
    turnVelocity = 0;
  } else {
    currentAxis.x = SmoothDamp(currentAxis.x, steer, turnVelocity, 0.2f * dt, kInfinity, dt);
  }

  // Throttle: the first rule that applies.
  float target = 0, rate = 0;
  if (Key_Bindings_CS::IsForwardButtonPressing) {
    target = 1, rate = kDriveRate;
  } else if (Key_Bindings_CS::IsBackwardButtonPressing) {
    target = kReverseTarget, rate = kDriveRate;
  } else if (Key_Bindings_CS::IsStopButtonPressing) {
    target = 0, rate = kStopRate;
  } else if (currentAxis.x == 0) {
    target = 0, rate = kCoastRate;
  } else if (currentAxis.y == 0) {
    target = targetAxis.y, rate = kDriveRate;
  } else {
    const float sign = currentAxis.y > 0 ? 1.0f : -1.0f;
    target = sign * Clamp(std::fabs(currentAxis.y), kSteeringThrottle, 1.0f), rate = kDriveRate;
  }
  targetAxis.y = target;
  currentAxis.y = MoveTowards(currentAxis.y, target, rate * dt);

  drive->moveAxis = currentAxis;
}

}  // namespace tb
