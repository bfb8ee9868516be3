/*
 * Holds a sphere's centre and radius as scene fields and passes the radius on as a shape
 * description; both setters end in ShapeChanged.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>
#include <fmt/format.h>

namespace tb {

TB_DEFINE_COMPONENT(SphereCollider)

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("center", center_);
  v.Field("radius", radius_);
}

bool SphereCollider::Describe(ShapeDesc& out, std::string& err) const {
  // Written as !(r > 0) so that NaN fails too; infinity needs the second test.
  if (!(radius_ > 0) || !std::isfinite(radius_)) {
    err = fmt::format("radius must be > 0 (got {})", radius_);
    return false;
  }
  out = SphereShape{radius_};
  return true;
}

void SphereCollider::SetCenter(const Vector3& center) {
  center_ = center;
  ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

}  // namespace tb
