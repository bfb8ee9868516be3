/*
 * Stateless gun-laying arithmetic, in which ElevationTowards reduces two world points to a
 * horizontal distance and a height for Elevation to solve.
 */
#include "weapons/Ballistics.h"

#include <cmath>

#include "platform/math/MathUtil.h"

namespace tb {

float Ballistics::Elevation(float d, float h, float v, float g) {
  // k is the height gravity adds over d on a level shot, negative because g is. Taking the smaller
  // root gives the flatter arc: d 100, v 100, g -9.81 and h 0 make k -4.905 and the result about
  // 2.8 degrees.
  const float k = d * d * g / (2 * v * v);
  const float q = d / k;
  const float discriminant = 0.25f * q * q - (k - h) / k;
  if (!(discriminant >= 0)) return 45;  // out of reach, or not a number (d == 0)
  return std::atan(-0.5f * q - std::sqrt(discriminant)) * kRadToDeg;
}

float Ballistics::ElevationTowards(const Vector3& from, const Vector3& point, float speed, float gravityY) {
  const float dx = point.x - from.x, dz = point.z - from.z;
  return Elevation(std::sqrt(dx * dx + dz * dz), point.y - from.y, speed, gravityY);
}

Vector3 Ballistics::Lead(const Vector3& from, const Vector3& aimPoint, const Vector3& targetVelocity, float speed) {
  if (!(speed > 0)) return aimPoint;
  const float flightTime = glm::length(from - aimPoint) / speed;
  return aimPoint + targetVelocity * flightTime;
}

float Ballistics::Tilt(const Vector3& f) {
  return std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)) * kRadToDeg;
}

}  // namespace tb
