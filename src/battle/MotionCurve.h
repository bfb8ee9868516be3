#pragma once
// A curve over 0..1 given by keys (time, value), evaluated by straight lines between the keys
// and held flat before the first and after the last. With no keys it is the identity.
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/FieldVisitor.h"

namespace tb {

struct MotionCurve {
  // (time, value) pairs in ascending time (per-scene value).
  std::vector<Vector2> keys;

  float Evaluate(float time) const;
  void VisitFields(FieldVisitor& v) { v.Field("keys", keys); }
};

}  // namespace tb
