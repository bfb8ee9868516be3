/*
 * Chooses a target rate from the remaining error, moves the current rate towards it by a limited
 * amount and returns the resulting rotation.
 */
#include "weapons/TurnLaw.h"

#include <cmath>

#include "platform/math/MathUtil.h"

namespace tb {

float TurnLaw::Step(const TurnLawSettings& s, float error, float dt, float& ioTurnRate, float& ioPreviousTurnRate) {
  const float size = std::fabs(error);
  // An angle in degrees: at 15 degrees per second, full rate and 0.2 s it is 3. With dt = 0.02 the
  // denominator is 3.3, so an error of 1.65 asks for half rate.
  const float braking = s.decelerationTime * std::fabs(s.rotationSpeed * ioPreviousTurnRate);
  const float denominator = s.rotationSpeed * dt + braking;
  const float magnitude = denominator > 0 ? Clamp01(size / denominator) : 1.0f;
  const float target = error >= 0 ? magnitude : -magnitude;
  const float tau = size > braking ? s.accelerationTime : s.decelerationTime;
  // A time of 0 lifts the limit, and the rate jumps straight to its target.
  const float maxChange = tau > 0 ? dt / tau : kInfinity;
  ioTurnRate = MoveTowards(ioTurnRate, target, maxChange);
  ioPreviousTurnRate = ioTurnRate;
  return ioTurnRate * s.rotationSpeed * dt;
}

}  // namespace tb
