/*
 * Draws the living player tank's durability each frame: Update gets the tank from PlayerDamage,
 * shows or hides the content to match, then sets fill and count. The tank is cached in player_, so
 * the scene is searched only while no living one is held.
 */
#include "damage/DurabilityBar.h"

#include <cmath>
#include <string>

#include "damage/Damage_Control_CS.h"
#include "platform/object/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(DurabilityBar)

void DurabilityBar::VisitFields(FieldVisitor& v) {
  v.Field("content", content);
  v.Field("fillImage", fillImage);
  v.Field("valueText", valueText);
}

Damage_Control_CS* DurabilityBar::PlayerDamage() {
  if (Damage_Control_CS* cached = player_.get(); cached && !cached->isDead) return cached;
  player_.Reset();
  // Tanks whose start durability is not above zero are passed over, because Update divides by it.
  if (World* world = World::CurrentOrNull())
    for (Damage_Control_CS* damage : world->FindObjectsOfType<Damage_Control_CS>())
      if (damage->isPlayer && !damage->isDead && damage->initialDurability > 0) player_ = damage;
  return player_.get();
}

void DurabilityBar::Update() {
  Damage_Control_CS* damage = PlayerDamage();
  if (GameObject* shown = content.get(); shown && shown->activeSelf() != (damage != nullptr)) shown->SetActive(damage != nullptr);
  if (!damage) return;
  const float start = damage->initialDurability;
  if (Image* fill = fillImage.get()) fill->SetFillAmount(std::isfinite(start) ? damage->currentDurability / start : 1.0f);
  if (!std::isfinite(start)) return;  // a tank no hit destroys has no count to show
  const int left = int(std::ceil(damage->currentDurability)), whole = int(std::ceil(start));
  // Both remembered counts begin at -1, so the first is written; a drop from 212.4 to 212.1 stays
  // 213 and writes nothing.
  if (Text* text = valueText.get(); text && (left != shownLeft_ || whole != shownStart_)) {
    shownLeft_ = left;
    shownStart_ = whole;
    text->SetText(std::to_string(left) + " / " + std::to_string(whole));
  }
}

}  // namespace tb
