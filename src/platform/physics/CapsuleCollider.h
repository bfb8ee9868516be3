#pragma once
// A capsule collider: total height (caps included) along direction 0 = x, 1 = y, 2 = z.
#include "platform/physics/Collider.h"

namespace tb {

class CapsuleCollider : public Collider {
  TB_COMPONENT(CapsuleCollider, Collider)
 public:
  // Per-scene fields: center (0, 0, 0), radius (0.5), height (2), direction (1), plus the
  // collider's.
  void VisitFields(FieldVisitor& v) override;
  bool Describe(ShapeDesc& outShape, std::string& outError) const override;
  Vector3 center() const override { return center_; }
  void SetCenter(const Vector3& center);
  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  void SetDirection(int axis);

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace tb
