#pragma once
// A penalty zone: a tank of side detectedRelationship whose hull enters it costs side
// targetRelationship penaltyKilledCount losses and is taken out of the battle (its root tagged
// "Finish": it counts as gone for targeting and its spawner replaces it), without being
// destroyed. At start the zone's object goes to layer 2, its colliders become triggers and its
// renderer is shown only when isVisible.
#include "platform/object/Component.h"

namespace tb {

class Event_Collider_CS : public Component {
  TB_COMPONENT(Event_Collider_CS, Component)
 public:
  static constexpr int kZoneLayer = 2;

  // Per-scene values.
  int detectedRelationship = 1;  // side whose tanks are caught
  int targetRelationship = 0;    // side charged with the penalty
  int penaltyKilledCount = 10;
  bool isVisible = false;        // the zone is drawn

  void Start() override;
  // A collider on the body layer (a hull) entered: see the class comment. Tanks already tagged
  // "Finish" are ignored.
  void OnTriggerEnter(Collider& other) override;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb
