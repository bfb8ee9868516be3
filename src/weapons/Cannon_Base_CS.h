#pragma once
// Build data of a tank's cannon part (mesh, collider meshes, materials, offsets) kept with the
// part for the tank builder; it has no behaviour in battle and removes itself when it starts.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Cannon_Base_CS : public Component {
  TB_COMPONENT(Cannon_Base_CS, Component)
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
