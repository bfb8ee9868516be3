/*
 * Pays the wallet when a tagged object enters and keeps in inside_ how many colliders of each
 * object are within the zone. OnTriggerEnter pays on the step from 0 to 1, and OnTriggerExit
 * restores the colour on the step back to 0. Both update the count before they test
 * onceActivation, so it stays right in a spent zone too.
 */
#include "economy/MoneyTrigger.h"

#include "economy/ContactTag.h"
#include "economy/FlyingText.h"
#include "economy/MoneySystem.h"
#include "platform/log/Trace.h"
#include "platform/physics/Collider.h"
#include "platform/scenes/Prefabs.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyTrigger)

void MoneyTrigger::VisitFields(FieldVisitor& v) {
  v.Field("playerTag", playerTag);
  v.Field("moneyAward", moneyAward);
  v.Field("onceActivation", onceActivation);
  v.Field("effect", effect);
  v.Field("normalColor", normalColor);
  v.Field("activatedColor", activatedColor);
  v.Field("TextEffect", TextEffect);
}

int& MoneyTrigger::InsideCount(GameObject& object) {
  // Entries whose object no longer exists are dropped at each lookup, so they do not pile up.
  std::erase_if(inside_, [](const auto& e) { return !e.first; });
  for (auto& [who, count] : inside_)
    if (who.get() == &object) return count;
  // The returned reference points into the vector and holds only until the next call, which may
  // erase or append.
  inside_.emplace_back(Ref<GameObject>(object), 0);
  return inside_.back().second;
}

void MoneyTrigger::OnTriggerEnter(Collider& other) {
  GameObject* player = TaggedContact(other, playerTag);
  if (!player) return;
  // For a body of two colliders the count reads 0 and then 1: the first entry pays, the second
  // stops here and leaves the count at 2.
  if (InsideCount(*player)++ > 0) return;  // another collider of the same object is already in
  if (onceActivation && activated) return;
  activated = true;
  if (MoneySystem* wallet = MoneySystem::Instance()) {
    wallet->AddMoney(moneyAward);
    trace::Emit("reward", {{"source", std::string("zone")}, {"amount", moneyAward}, {"zone", gameObject().name()}});
  }
  if (ParticleEffect* e = effect.get()) e->startColor = activatedColor;
  if (TextEffect) {
    GameObject* text = Instantiate(TextEffect, transform().position(), kIdentity);
    if (FlyingText* flying = text ? text->GetComponent<FlyingText>() : nullptr) flying->SetText(std::to_string(moneyAward));
  }
}

void MoneyTrigger::OnTriggerExit(Collider& other) {
  GameObject* player = TaggedContact(other, playerTag);
  if (!player) return;
  int& count = InsideCount(*player);
  // A count of 2 drops to 1 and returns; 1 drops to 0 and goes on. A count of 0 is not lowered, so
  // it cannot turn negative.
  if (count > 0 && --count > 0) return;  // still partly inside
  // A spent once-only zone keeps activatedColor.
  if (onceActivation && activated) return;
  if (ParticleEffect* e = effect.get()) e->startColor = normalColor;
}

}  // namespace tb
