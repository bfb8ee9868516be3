#pragma once
// Set-up of a tank hull when it starts: the hull's rigid body gets its solver iteration count,
// the hull object goes onto Body_Layer (11), and the component removes itself. The other fields
// are the hull's build data (used by the tank builder, kept with the hull).
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class MainBody_Settings_CS : public Component {
  TB_COMPONENT(MainBody_Settings_CS, Component)
 public:
  // Per-tank values.
  float bodyMass = 2000;  // kg
  std::string bodyMesh;   // generated mesh asset of the hull
  int materialsNum = 1;
  std::vector<std::string> materials;  // material assets of the hull mesh
  int collidersNum = 0;
  std::vector<std::string> collidersMesh;  // mesh assets of the hull's colliders
  int solverIterationCount = 7;            // used while the game runs
  bool hasChanged = false;

  void Start() override;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb
