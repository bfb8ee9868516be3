#pragma once
// A box collider: full size along each axis of the node's frame.
#include "platform/physics/Collider.h"

namespace tb {

class BoxCollider : public Collider {
  TB_COMPONENT(BoxCollider, Collider)
 public:
  // Per-scene fields: center (0, 0, 0), size (1, 1, 1), plus the collider's.
  void VisitFields(FieldVisitor& v) override;
  bool Describe(ShapeDesc& outShape, std::string& outError) const override;
  Vector3 center() const override { return center_; }
  void SetCenter(const Vector3& center);
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& size);

 private:
  Vector3 center_{0.0f};
  Vector3 size_{1.0f};
};

}  // namespace tb
