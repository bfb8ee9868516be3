#pragma once
// A sprocket or idler group of a tank (one wheel per side) and the data it is built from. The
// group's object is turned like the road-wheel group ((0, 0, 90) in the hull: x up, y left).
// With wheelMass > 0 each wheel is a driven rigid body with a sphere collider on a free axle
// (Wheel_Rotate_CS); with wheelMass 0 it is a visual that turns with its side's track
// (Wheel_Sync_CS). useArm puts the wheel at the end of a visual arm of armLength, armAngle below
// the horizontal, pointing forward. The component stays as the group's marker.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Create_SprocketWheels_CS : public Component {
  TB_COMPONENT(Create_SprocketWheels_CS, Component)
 public:
  // Build data (per tank). Lengths metres, masses kg, angles degrees.
  bool useArm = false;
  float armDistance = 2.2f;      // between the left and right arm pivots
  float armLength = 0.15f;
  float armAngle = 60;
  std::string armMesh_L;         // asset names; empty: a plain arm is generated
  std::string armMesh_R;
  std::string armMaterial;
  int armMaterialsNum = 1;
  std::vector<std::string> armMaterials;
  float wheelDistance = 2.9f;    // between the left and right wheel centres
  float wheelMass = 100;         // 0: a visual wheel
  float wheelRadius = 0.5f;      // collider radius, and where the track wraps the wheel
  float wheelFriction = 1.0f;
  std::string wheelMesh;
  std::string wheelMaterial;
  int wheelMaterialsNum = 1;
  std::vector<std::string> wheelMaterials;
  float radiusOffset = 0;        // handed to Wheel_Sync_CS of a visual wheel
  bool hasChanged = false;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
};

}  // namespace tb
