/*
 * Arithmetic for smoothing, stepping and measuring scalars, vectors and degree angles; the only
 * state is the velocity that callers hold and pass back in. The angle variants reduce to the plain
 * ones: DeltaAngle gives the folded difference, which is added to the current angle, so results
 * can leave (-180, 180]. Both SmoothDamp overloads get their decay from Factors.
 */
#include "platform/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace tb {

// For example 270 gives -90, -190 becomes 170, and 540 leaves 180, which stays positive.
float Fold(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative remainder rounds up to 360 when 360 is added.
  if (r >= 360.0f) r -= 360.0f;
  if (r > 180.0f) r -= 360.0f;
  return r;
}

float DeltaAngle(float fromDegrees, float toDegrees) { return Fold(toDegrees - fromDegrees); }

namespace {
struct DampFactors {
  float omega;
  float e;
};

// Raises ioSmoothTime in place, so callers must run this before they derive maxSpeed * smoothTime.
// e approximates exp(-x): smoothTime 0.5 and dt 0.25 give omega 4, x 1 and e = 1 / 2.715, about
// 0.368.
DampFactors Factors(float& ioSmoothTime, float dt) {
  ioSmoothTime = std::max(0.0001f, ioSmoothTime);
  const float omega = 2.0f / ioSmoothTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  return {omega, e};
}
}  // namespace

float SmoothDamp(float current, float target, float& ioVelocity, float smoothTime, float maxSpeed, float dt) {
  const auto [omega, e] = Factors(smoothTime, dt);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  // A capped change pulls the working target nearer. From 0 to 10 at rest, with omega 4, dt 0.25
  // and no cap, change and temp are both -10, so the result is about 2.63 and the velocity 14.7.
  target = current - change;
  const float temp = (ioVelocity + omega * change) * dt;
  ioVelocity = (ioVelocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  // Tested against the uncapped target, from the side the step started on.
  const bool reached = originalTarget > current ? result >= originalTarget : result <= originalTarget;
  if (reached) {
    result = originalTarget;
    ioVelocity = 0.0f;
  }
  return result;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& ioVelocity, float smoothTime,
                   float maxSpeed, float dt) {
  const auto [omega, e] = Factors(smoothTime, dt);
  const float maxChange = maxSpeed * smoothTime;
  Vector3 change = current - targetIn;
  const float lengthSq = glm::dot(change, change);
  // lengthSq exceeds a square here, so the division cannot meet zero.
  if (lengthSq > maxChange * maxChange) change = change / std::sqrt(lengthSq) * maxChange;
  const Vector3 target = current - change;
  const Vector3 temp = (ioVelocity + omega * change) * dt;
  ioVelocity = (ioVelocity - omega * temp) * e;
  Vector3 result = target + (change + temp) * e;
  // Reached or passed: the result lies at or beyond the target as seen from the start.
  if (result == targetIn || glm::dot(targetIn - current, result - targetIn) > 0.0f) {
    result = targetIn;
    ioVelocity = Vector3(0.0f);
  }
  return result;
}

float SmoothDampAngle(float current, float target, float& ioVelocity, float smoothTime, float maxSpeed, float dt) {
  return SmoothDamp(current, current + DeltaAngle(current, target), ioVelocity, smoothTime, maxSpeed, dt);
}

float MoveTowards(float current, float target, float maxDelta) {
  const float rest = target - current;
  if (std::fabs(rest) <= maxDelta) return target;
  return current + (rest > 0.0f ? maxDelta : -maxDelta);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 rest = target - current;
  const float lengthSq = glm::dot(rest, rest);
  // Squaring loses the sign of maxDelta, hence the separate test that lets negative steps move
  // away.
  if (lengthSq == 0.0f || (maxDelta >= 0.0f && lengthSq <= maxDelta * maxDelta)) return target;
  return current + rest / std::sqrt(lengthSq) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Returns target as given, not current + delta: from 350 to 10 with maxDelta 30 the result is
  // 10, not 370.
  if (std::fabs(delta) <= maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Angle(const Vector3& from, const Vector3& to) {
  const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the quotient just past 1, where acos yields NaN.
  const float cosine = Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * kRadToDeg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const float angle = Angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

// Also works for a > b: a 10, b 0, v 7.5 gives 0.25.
float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// floor rather than truncation keeps negative t in range: t -1 with length 3 gives 2.
float Repeat(float t, float length) {
  float r = t - std::floor(t / length) * length;
  // Rounding may land on either end of the range; both mean the start of a period.
  if (r < 0.0f || r >= length) r = 0.0f;
  return r;
}

// One period is twice the length: t 4 with length 3 gives 3 - |4 - 3| = 2.
float PingPong(float t, float length) {
  const float r = Repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

}  // namespace tb
