#pragma once
// Placing HUD markers over world points: the marker's node goes to the main camera's pixel
// coordinates of the point at screen depth 128 (on a screen overlay canvas world space is pixels).
#include "platform/math/Types.h"

namespace tb {

class Transform;

class HudPlacement {
 public:
  static constexpr float screenDepth = 128;
  // Moves node over worldPoint; false (the node untouched) when there is no main camera or the
  // point lies behind it.
  static bool PlaceAt(Transform& node, const Vector3& worldPoint);
};

}  // namespace tb
