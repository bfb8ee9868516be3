#pragma once
// Moves its object's collider to the extra-collider layer (14), which shells and aiming rays
// ignore and which collides only with itself, then removes itself.
#include "platform/object/Component.h"

namespace tb {

class Extra_Collider_CS : public Component {
  TB_COMPONENT(Extra_Collider_CS, Component)
 public:
  void Start() override;
};

}  // namespace tb
