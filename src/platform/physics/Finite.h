#pragma once
// Checks of values handed to the physics world: Bullet turns one NaN or infinity into a world
// of them, so every number from outside is checked before it reaches a body or a shape.
#include <cmath>

#include "platform/math/Types.h"

namespace tb::physics_detail {

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Quaternion& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

}  // namespace tb::physics_detail
