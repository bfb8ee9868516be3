#pragma once
// Build data of one part of a tank's gun mount (mesh, collider meshes, materials, offsets) kept
// with the part for the tank builder. It has no behaviour in battle and removes itself when it
// starts. Turret_Base_CS, Cannon_Base_CS and Barrel_Base_CS are its named forms, one per part.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class PartBuildData : public Component {
  TB_COMPONENT(PartBuildData, Component)
 public:
  // Per-part values: asset library names and offsets in metres.
  std::string partMesh;
  int collidersNum = 0;
  std::vector<std::string> collidersMesh;
  int materialsNum = 1;
  std::vector<std::string> materials;
  float offsetX = 0;
  float offsetY = 0;
  float offsetZ = 0;
  bool hasChanged = false;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace tb
