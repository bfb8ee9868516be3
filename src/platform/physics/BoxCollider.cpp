/*
 * Keeps a box's centre and full size; the setters store values unchecked and trigger a rebuild,
 * and Describe refuses bad sizes.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>
#include <fmt/format.h>

namespace tb {

TB_DEFINE_COMPONENT(BoxCollider)

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center_);
  v.Field("size", size_);
}

bool BoxCollider::Describe(ShapeDesc& out, std::string& err) const {
  // NaN fails x > 0, and an infinite axis makes the sum infinite.
  if (!(size_.x > 0 && size_.y > 0 && size_.z > 0) || !std::isfinite(size_.x + size_.y + size_.z)) {
    err = fmt::format("size must be > 0 on every axis (got {}, {}, {})", size_.x, size_.y, size_.z);
    return false;
  }
  // Half extents: size (2, 1, 4) becomes (1, 0.5, 2).
  out = BoxShape{0.5f * size_};
  return true;
}

void BoxCollider::SetCenter(const Vector3& center) {
  center_ = center;
  ShapeChanged();
}
void BoxCollider::SetSize(const Vector3& size) {
  size_ = size;
  ShapeChanged();
}

}  // namespace tb
