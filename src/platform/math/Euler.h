#pragma once
// Euler angles in the engine's convention: degrees, applied about z, then x, then y
// (q = qy * qx * qz). A positive x angle tilts +z downwards; a positive y angle turns +z towards +x.
#include "platform/math/Types.h"

namespace tb {

Quaternion QuatFromEuler(const Vector3& eulerDegrees);
inline Quaternion QuatFromEuler(float x, float y, float z) { return QuatFromEuler(Vector3(x, y, z)); }
// Each angle lies in [0, 360).
Vector3 EulerFromQuat(const Quaternion& q);
// Rotation of angleDegrees about axis (need not be unit length).
Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
// Rotation that turns +z to forward with +y as close to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));

}  // namespace tb
