/*
 * Walks the keys in order and interpolates inside the first segment that reaches the time.
 */
#include "battle/MotionCurve.h"

namespace tb {

float MotionCurve::Evaluate(float time) const {
  if (keys.empty()) return time;
  if (time <= keys.front().x) return keys.front().y;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Vector2& a = keys[i - 1];
    const Vector2& b = keys[i];
    if (time > b.x) continue;
    const float span = b.x - a.x;
    // Keys (0, 0) and (0.5, 1) give 0.5 at time 0.25.
    return span > 0 ? a.y + (b.y - a.y) * (time - a.x) / span : b.y;
  }
  return keys.back().y;
}

}  // namespace tb
