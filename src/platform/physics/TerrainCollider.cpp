/*
 * Describes a height field shape from heights set in code or, failing those, from a field looked
 * up by name in PhysicsSystem.
 */
#include "platform/physics/TerrainCollider.h"

#include <fmt/format.h>

#include "platform/physics/PhysicsSystem.h"

namespace tb {

TB_DEFINE_COMPONENT(TerrainCollider)

void TerrainCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("terrainName", terrainName_);
}

bool TerrainCollider::Describe(ShapeDesc& out, std::string& err) const {
  // The lookup result stays in this local and is not stored in field_, so each call looks the name
  // up afresh and a field that becomes known later can still be found.
  std::shared_ptr<const HeightFieldData> field = field_;
  if (!field && !terrainName_.empty())
    if (const PhysicsSystem* system = PhysicsSystem::Find()) field = system->FindHeightField(terrainName_);
  if (!field) {
    err = terrainName_.empty() ? std::string("no height field is set")
                               : fmt::format("no height field named '{}' is known", terrainName_);
    return false;
  }
  out = HeightFieldShape{field};
  return true;
}

void TerrainCollider::SetHeightField(std::shared_ptr<const HeightFieldData> field) {
  field_ = std::move(field);
  ShapeChanged();
}
void TerrainCollider::SetTerrainName(std::string name) {
  terrainName_ = std::move(name);
  ShapeChanged();
}

}  // namespace tb
