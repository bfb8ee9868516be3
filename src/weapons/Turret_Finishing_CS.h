#pragma once
// One-shot set-up of a turret whose three parts arrive as siblings: when the tank object is
// created (before any component starts) it nests the direct children "Barrel_Base" under
// "Cannon_Base" and "Cannon_Base" under "Turret_Base" (keeping their world placement), then
// removes itself. With any of the three missing it logs an error and a warning and changes nothing.
#include "platform/object/Component.h"

namespace tb {

class Turret_Finishing_CS : public Component {
  TB_COMPONENT(Turret_Finishing_CS, Component)
 public:
  void Awake() override;
};

}  // namespace tb
