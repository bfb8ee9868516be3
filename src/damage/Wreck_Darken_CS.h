#pragma once
// Part of the wreck effect: when it starts it darkens every mesh of the tank it was created in
// (all renderers below the tank root, the thrown-off turret included), once, by giving each
// renderer darkened copies of its materials (colours scaled by `darkness`). The copies are shared
// by every renderer and wreck showing the same material, so a wreck's parts still draw together.
#include "platform/object/Component.h"

namespace tb {

class Wreck_Darken_CS : public Component {
  TB_COMPONENT(Wreck_Darken_CS, Component)
 public:
  // Per-template value: colour factor of the burnt surfaces, 0..1.
  float darkness = 0.25f;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace tb
