#pragma once
// Removes its object lifeTime seconds (scaled time) after the object is created: short-lived
// effects (muzzle flashes, impacts, debris) carry one.
#include "platform/object/Component.h"

namespace tb {

class Delete_Timer_CS : public Component {
  TB_COMPONENT(Delete_Timer_CS, Component)
 public:
  // Per-template value, seconds.
  float lifeTime = 2;

  void VisitFields(FieldVisitor& v) override;
  // Schedules the removal (template values are read before Awake runs).
  void Awake() override;
};

}  // namespace tb
