#pragma once
// A terrain collider: a height field in the node's frame, sample (0, 0) at the node. Static only.
// The heights are set in code, or named in the scene (terrainName) and found through the
// PhysicsSystem's height field provider.
#include <memory>
#include <string>

#include "platform/physics/Collider.h"

namespace tb {

class TerrainCollider : public Collider {
  TB_COMPONENT(TerrainCollider, Collider)
 public:
  // Per-scene fields: terrainName (""), plus the collider's.
  void VisitFields(FieldVisitor& v) override;
  bool Describe(ShapeDesc& outShape, std::string& outError) const override;

  const std::shared_ptr<const HeightFieldData>& heightField() const { return field_; }
  void SetHeightField(std::shared_ptr<const HeightFieldData> field);
  const std::string& terrainName() const { return terrainName_; }
  void SetTerrainName(std::string name);

 private:
  std::string terrainName_;
  std::shared_ptr<const HeightFieldData> field_;
};

}  // namespace tb
