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

  // Steering: left wins when both are held.
  const float steer = Key_Bindings_CS::IsLeftButtonPressing ? -1.0f : (Key_Bindings_CS::IsRightButtonPressing ? 1.0f : 0.0f);
  targetAxis.x = steer;
  currentAxis.x = SmoothDamp(currentAxis.x, steer, turnVelocity, 0.2f * dt, kInfinity, dt);

  // Throttle: the first rule that applies. The tests against 0 are exact on purpose: a steering
  // value still decaying after the button was released counts as steering.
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
