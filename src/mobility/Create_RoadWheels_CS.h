#pragma once
// The road-wheel group of a tank and the data it is built from. The group's object sits below
// the hull, turned (0, 0, 90) so that its x axis is the hull's up, its y axis the hull's left
// and its z axis forward. When the group is created without children, RunningGearBuilder makes
// for each side (left: +y) `num` trailing arms, each a light rigid body hinged to the hull with a
// spring, and on each arm a road wheel: a rigid body with a sphere collider on a free axle
// with Wheel_Rotate_CS. Afterwards the component stays as the group's marker.
//
// Frames: arm i (1-based in names, front first) pivots at (0, +-susDistance / 2, -spacing (i-1))
// and trails backwards at susAngle below the horizontal; its hinge angle is 0 as built and grows
// as the wheel rises. Lengths metres, masses kg, angles degrees, spring N·m/rad, damper N·m·s/rad.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Create_RoadWheels_CS : public Component {
  TB_COMPONENT(Create_RoadWheels_CS, Component)
 public:
  // Build data (per tank).
  float susDistance = 2;          // between the left and right arm pivots
  int num = 3;                    // wheels per side
  float spacing = 1.05f;          // between neighbouring pivots, along z
  float susLength = 0.4f;         // arm length, pivot to wheel centre
  float susAngle = 18;            // arm below the horizontal as built
  float susMass = 100;
  float susSpring = 15000;
  float susDamper = 500;
  float susTarget = -30;          // spring target, hinge degrees (negative: wheel lower than built)
  float susForwardLimit = 10;     // largest rise above the built pose
  float susBackwardLimit = 30;    // largest drop below it
  std::string susMesh_L;          // asset names; empty: a plain arm is generated
  std::string susMesh_R;
  std::string susMaterial;        // asset name of the arms' material
  int susMaterialsNum = 1;
  std::vector<std::string> susMaterials;
  float reinforceRadius = 0.5f;   // radius of the arm's collider (inertia only: it collides with nothing)
  float wheelDistance = 2.9f;     // between the left and right wheel centres
  float wheelMass = 100;
  float wheelRadius = 0.5f;       // the sphere collider: the rolling radius on the ground
  float wheelFriction = 1.0f;     // of the wheel collider (averaged with the ground's)
  std::string wheelMesh;          // asset names
  std::string wheelMaterial;
  int wheelMaterialsNum = 1;
  std::vector<std::string> wheelMaterials;
  // How the suspension is simulated. true: each arm is a rigid body hinged to the hull with the
  // spring and each wheel a second body on a free axle (two bodies, two joints per wheel).
  // false: each wheel is one body (wheel and arm mass) on a wheel-mode joint to the hull whose
  // travel is the arm's swing over its length; the arm is a visual node following its wheel.
  bool armBodies = false;
  bool hasChanged = false;

  void VisitFields(FieldVisitor& v) override;
  // Builds the group when it has no children yet (a clone or a hand-made group is kept).
  void Awake() override;
};

}  // namespace tb
