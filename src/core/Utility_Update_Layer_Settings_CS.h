#pragma once
// A set-up operation for a tank, placed on its tank root and run when the tank is prepared (the
// tank builder calls it; nothing in the running battle does): puts the tank's objects on their
// physics layers. No fields.
//   1. The hull (the object of the first rigid body in the tree) goes to Body_Layer (11).
//   2. Below every Create_RoadWheels_CS: objects with a Wheel_Rotate_CS go to Wheels_Layer (9),
//      every other object to Reinforce_Layer (10).
//   3. Below every Create_SprocketWheels_CS: objects with a Wheel_Rotate_CS or a Wheel_Sync_CS
//      go to Wheels_Layer; the others keep their layer.
//   4. Below every Create_SupportWheels_CS: every object goes to Wheels_Layer.
// Inactive objects of the tree are included. The running-gear classes belong to the mobility
// subsystem and are found by class name; where they are not linked in, their steps find nothing.
#include "platform/object/Component.h"

namespace tb {

class Utility_Update_Layer_Settings_CS : public Component {
  TB_COMPONENT(Utility_Update_Layer_Settings_CS, Component)
 public:
  void Update_Layer_Settings();
};

}  // namespace tb
