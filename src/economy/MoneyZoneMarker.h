#pragma once
// The visible sign of a money zone: spins its node about the world vertical and bobs it up and
// down, so the pickup reads from afar; once the zone above it (a MoneyTrigger among its parents)
// has paid and pays only once, the marker's object is hidden. An optional sign shows the zone's
// award ("+100") from its start on, so a zone's amount is set in one place.
#include "platform/object/Component.h"
#include "platform/ui/TextMesh.h"

namespace tb {

class MoneyTrigger;

class MoneyZoneMarker : public Component {
  TB_COMPONENT(MoneyZoneMarker, Component)
 public:
  // Per-scene values.
  float spinSpeed = 120;   // degrees per second about the world vertical
  float bobHeight = 0.2f;  // metres above and below the start height
  float bobPeriod = 1.6f;  // seconds per bob [Limit: > 0]
  Ref<TextMesh> sign;      // optional

  void Start() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  Ref<MoneyTrigger> zone_;
  float baseHeight_ = 0;  // local height at start
  float phase_ = 0;       // seconds into the bob
};

}  // namespace tb
