#pragma once
// Axis-aligned box in some space (mesh-local or world), given by its corners.
#include "platform/math/Types.h"

#include <limits>

namespace tb {

struct Bounds {
  Vector3 min{std::numeric_limits<float>::max()};
  Vector3 max{-std::numeric_limits<float>::max()};

  constexpr Bounds() = default;
  Bounds(const Vector3& minCorner, const Vector3& maxCorner) : min(minCorner), max(maxCorner) {}
  static Bounds FromCenterSize(const Vector3& center, const Vector3& size) {
    return {center - size * 0.5f, center + size * 0.5f};
  }

  // An empty box (nothing encapsulated yet) has min > max.
  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  Vector3 extents() const { return (max - min) * 0.5f; }

  void Encapsulate(const Vector3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Encapsulate(const Bounds& b) {
    if (b.empty()) return;
    min = glm::min(min, b.min);
    max = glm::max(max, b.max);
  }
  bool Contains(const Vector3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
  }
  // The box around this box after an affine transform (exact for the transformed corners).
  Bounds Transformed(const Matrix4& m) const;
};

}  // namespace tb
