#pragma once
// Announces its tank to the headquarters (AI_Headquaters_CS) and describes it as a possible
// target: its hull and the height above it that AI eyes look at. A tank without a helper is
// neither given targets nor given as a target. One per tank, below the tank root; it takes its
// references from the hub's "Get_ID_Script" and registers at its start.
#include "platform/object/Component.h"

namespace tb {

class AI_Control_CS;
class ID_Control_CS;

class AI_Helper_CS : public Component {
  TB_COMPONENT(AI_Helper_CS, Component)
 public:
  // Per-tank value.
  float visibilityUpperOffset = 1;  // m above the hull, along its up axis, of the point AI eyes look at

  // Run-time state, from "Get_ID_Script".
  Ref<ID_Control_CS> idScript;   // the hub, whose relationship gives the side
  Ref<Transform> bodyTransform;  // the hull
  Ref<AI_Control_CS> aiScript;   // the tank's AI; absent on the player's tank

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  // Unregisters from the headquarters.
  void OnDestroy() override;

  // Registers with the headquarters, if the scene has one.
  void Send_Reference();
  void Get_ID_Script(ID_Control_CS* idScript);
};

}  // namespace tb
