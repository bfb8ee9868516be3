#pragma once
// A money pickup on the map: a trigger zone that pays moneyAward coins when the player's object
// enters it (once only with onceActivation), recolours its particle effect and shows a floating
// number. An object counts as inside from the first of its colliders that enters until the last
// one leaves, so a body of several colliders pays once per entry.
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/ui/ParticleEffect.h"

namespace tb {

class MoneyTrigger : public Component {
  TB_COMPONENT(MoneyTrigger, Component)
 public:
  // Per-scene values.
  std::string playerTag = "Player";
  int moneyAward = 100;
  bool onceActivation = false;
  Ref<ParticleEffect> effect;
  Color normalColor{1, 1, 1, 1};
  Color activatedColor{1, 1, 1, 1};
  Prefab TextEffect;  // the floating number (carries a FlyingText)
  // Run-time state.
  bool activated = false;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void VisitFields(FieldVisitor& v) override;

 private:
  // Colliders of each object now inside the zone.
  std::vector<std::pair<Ref<GameObject>, int>> inside_;
  int& InsideCount(GameObject& object);
};

}  // namespace tb
