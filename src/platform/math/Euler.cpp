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
  // m = Ry(y) * Rx(x) * Rz(z); glm is column-major, m[col][row] = r(row, col).
  // x from atan2 rather than asin: asin loses most of its precision near +-90 degrees.
  const float sx = -m[2][1];                      // -r12 = sin(x)
  const float cx = std::hypot(m[2][0], m[2][2]);  // |(r02, r22)| = cos(x) >= 0
  const float x = std::atan2(sx, cx);
  // Near x = +90 only y - z is well defined, near -90 only y + z. Take that combination from
  // entries scaled by 1 + |sin x| (never small), so the pair stays exact close to the poles:
  //   r01 - r20 = sin(y - z) (1 + sx),   r00 + r21 = cos(y - z) (1 + sx)
  //   r01 + r20 = -sin(y + z) (1 - sx),  r00 - r21 = cos(y + z) (1 - sx)
  const float r00 = m[0][0], r01 = m[1][0], r20 = m[0][2], r21 = m[1][2];
  const bool up = sx >= 0;
  const float pair = up ? std::atan2(r01 - r20, r00 + r21) : std::atan2(-(r01 + r20), r00 - r21);
  // Straight up or down the split is free: fold the roll into the yaw.
  const float y = cx > 1e-6f ? std::atan2(m[2][0], m[2][2]) : pair;  // r02, r22
  const float z = up ? y - pair : pair - y;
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
