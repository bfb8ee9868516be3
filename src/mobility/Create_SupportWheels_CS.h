#pragma once
// The support rollers of a tank (num per side) and the data they are built from. The group's
// object is turned like the road-wheel group ((0, 0, 90) in the hull). Each roller is a visual
// that turns with its side's track (Wheel_Sync_CS); roller i (1-based, front first) sits at
// (0, +-wheelDistance / 2, -spacing (i-1)). The component stays as the group's marker.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Create_SupportWheels_CS : public Component {
  TB_COMPONENT(Create_SupportWheels_CS, Component)
 public:
  // Build data (per tank), metres.
  float wheelDistance = 2.13f;
  int num = 2;
  float spacing = 1.8f;
  std::string wheelMesh;          // asset names; the roller's radius is its mesh's
  std::string wheelMaterial;
  int wheelMaterialsNum = 1;
  std::vector<std::string> wheelMaterials;
  float radiusOffset = 0;         // handed to each roller's Wheel_Sync_CS
  bool hasChanged = false;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
};

}  // namespace tb
