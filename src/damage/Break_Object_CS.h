#pragma once
// A piece of scenery that breaks (a fence, a crate): its trigger collider sees something solid
// enter, and lagTime seconds later the object is replaced by its broken version (brokenPrefab,
// at the same place and orientation) and removed. It breaks once.
#include "platform/object/Component.h"

namespace tb {

class Break_Object_CS : public Component {
  TB_COMPONENT(Break_Object_CS, Component)
 public:
  // Per-scene values.
  Prefab brokenPrefab;  // the broken version; none: the object just disappears
  float lagTime = 1;    // seconds between the contact and the break

  // Run-time state.
  Ref<Transform> thisTransform;
  bool isLiving = true;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  // A collider that is not itself a trigger entering starts Broken (once).
  void OnTriggerEnter(Collider& other) override;
  Routine Broken();
};

}  // namespace tb
