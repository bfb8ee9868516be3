#pragma once
// An invisible armour plate of a tank: a solid collider on the armour layer (13), which only
// shells collide with. A shell that strikes it scales its damage by damageMultiplier (below 1
// for thick plates, above 1 for weak spots).
#include "platform/object/Component.h"

namespace tb {

class Armor_Collider_CS : public Component {
  TB_COMPONENT(Armor_Collider_CS, Component)
 public:
  // Per-plate value.
  float damageMultiplier = 1;

  void VisitFields(FieldVisitor& v) override;
  // Moves the object to the armour layer, hides its mesh renderer and makes its collider solid.
  void Start() override;
};

}  // namespace tb
