#include "platform/math/Euler.h"

#include <cmath>

namespace tb {
namespace {
constexpr float kDeg = 57.29577951308232f;
float Wrap360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Quaternion QuatFromEuler(const Vector3& e) {
  const Quaternion qx = glm::angleAxis(glm::radians(e.x), Vector3(1, 0, 0));
  const Quaternion qy = glm::angleAxis(glm::radians(e.y), Vector3(0, 1, 0));
  const Quaternion qz = glm::angleAxis(glm::radians(e.z), Vector3(0, 0, 1));
  return qy * qx * qz;
}

Vector3 EulerFromQuat(const Quaternion& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m = Ry * Rx * Rz; glm is column-major, m[col][row].
  const float r12 = m[2][1];  // row 1, column 2 = -sin(x)
  const float sx = glm::clamp(-r12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);  // r02, r22
    z = std::atan2(m[0][1], m[1][1]);  // r10, r11
  } else {
    // Looking straight up or down: fold the roll into the yaw.
    z = 0;
    y = std::atan2(-m[0][2], m[0][0]);  // -r20, r00
  }
  return {Wrap360(x * kDeg), Wrap360(y * kDeg), Wrap360(z * kDeg)};
}

Quaternion AngleAxis(float angleDegrees, const Vector3& axis) {
  const float len = glm::length(axis);
  if (len < 1e-12f) return kIdentity;
  return glm::angleAxis(glm::radians(angleDegrees), axis / len);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const float len = glm::length(forward);
  if (len < 1e-12f) return kIdentity;
  const Vector3 f = forward / len;
  Vector3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Forward parallel to up: any right vector will do.
    r = glm::cross(std::fabs(f.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: x, y, z axes
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace tb
