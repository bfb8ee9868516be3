/*
 * Keeps a capsule's measures and axis; the setters store them unchecked and call ShapeChanged, and
 * Describe refuses values that make no capsule.
 */
#include "platform/physics/CapsuleCollider.h"

#include <cmath>
#include <fmt/format.h>

namespace tb {

TB_DEFINE_COMPONENT(CapsuleCollider)

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center_);
  v.Field("radius", radius_);
  v.Field("height", height_);
  v.Field("direction", direction_);
}

bool CapsuleCollider::Describe(ShapeDesc& out, std::string& err) const {
  // The negated tests also catch NaN. Height 0 passes, and so does a height below twice the
  // radius.
  if (!(radius_ > 0) || !std::isfinite(radius_) || !(height_ >= 0) || !std::isfinite(height_)) {
    err = fmt::format("radius must be > 0 and height >= 0 (got {}, {})", radius_, height_);
    return false;
  }
  if (direction_ < 0 || direction_ > 2) {
    err = fmt::format("direction must be 0, 1 or 2 (got {})", direction_);
    return false;
  }
  // The height goes out as the total: the defaults, radius 0.5 and height 2, leave 1 between the
  // cap centres.
  out = CapsuleShape{radius_, height_, direction_};
  return true;
}

void CapsuleCollider::SetCenter(const Vector3& center) {
  center_ = center;
  ShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  direction_ = axis;
  ShapeChanged();
}

}  // namespace tb
