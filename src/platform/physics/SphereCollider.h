#pragma once
// A sphere collider: radius in the node's frame, scaled by the largest axis of the node's scale.
#include "platform/physics/Collider.h"

namespace tb {

class SphereCollider : public Collider {
  TB_COMPONENT(SphereCollider, Collider)
 public:
  // Per-scene fields: center (0, 0, 0), radius (0.5), plus the collider's.
  void VisitFields(FieldVisitor& v) override;
  bool Describe(ShapeDesc& outShape, std::string& outError) const override;
  Vector3 center() const override { return center_; }
  void SetCenter(const Vector3& center);
  float radius() const { return radius_; }
  void SetRadius(float radius);

 private:
  Vector3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace tb
