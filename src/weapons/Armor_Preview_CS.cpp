/*
 * Shows the damage of a shot fired now, worked out anew after each frame's updates. LateUpdate
 * asks Evaluate, which takes the lead marker's prediction, finds the collider with its own ray,
 * fills impact and quality and places this node at the hit. If any of those steps fails,
 * LateUpdate clears the results and hides the text; otherwise it shifts the node by the offset and
 * writes label and colour.
 */
#include "weapons/Armor_Preview_CS.h"

#include <fmt/format.h>

#include <cstring>

#include "core/Layer_Settings_CS.h"
#include "core/Tags.h"
#include "damage/Damage_Control_CS.h"
#include "localization/Language.h"
#include "platform/log/Log.h"
#include "platform/object/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/HudPlacement.h"
#include "weapons/LeadMarker_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Armor_Preview_CS)

void Armor_Preview_CS::VisitFields(FieldVisitor& v) {
  v.Field("goodRatio", goodRatio);
  v.Field("goodColor", goodColor);
  v.Field("poorColor", poorColor);
  v.Field("noneColor", noneColor);
  v.Field("offset", offset);
  v.Field("labelKey", labelKey);
}

void Armor_Preview_CS::Awake() { instance = this; }

void Armor_Preview_CS::Start() {
  thisText = GetComponent<Text>();
  if (!thisText) log::Warning("{}: Armor_Preview_CS has no Text to show the damage in", gameObject().path());
  // A text without {0} would format without the number, so it is passed over and the default, the
  // bare number, stays.
  if (std::optional<std::string> text = Language::LoadJson(labelKey); text && text->find("{0}") != std::string::npos)
    labelFormat_ = *text;
}

Armor_Preview_CS::Quality Armor_Preview_CS::Rate(const ShellImpact& i, float attackForce) const {
  // The negated comparisons also turn NaN away. With goodRatio 0.7 and an attack force of 100,
  // damage 80 is Good, 60 is Poor and 0 is None.
  if (!i.target || !(i.damage > 0) || !(attackForce > 0)) return Quality::None;
  return i.damage >= goodRatio * attackForce ? Quality::Good : Quality::Poor;
}

const Color& Armor_Preview_CS::ColorOf(Quality q) const {
  switch (q) {
    case Quality::Good: return goodColor;
    case Quality::Poor: return poorColor;
    default: return noneColor;
  }
}

bool Armor_Preview_CS::Evaluate() {
  const LeadMarker_Control_CS* marker = LeadMarker_Control_CS::instance.get();
  if (!marker) return false;
  LeadMarker_Control_CS::Prediction p;
  if (!marker->PredictNow(p) || !p.struck) return false;
  const Transform* muzzle = marker->firePointTransform.get();
  const Fire_Spawn_CS* spawn = muzzle ? muzzle->gameObject().GetComponent<Fire_Spawn_CS>() : nullptr;
  const float speed = glm::length(p.velocity);
  // A zero speed has to stop here, because the direction below divides by it.
  if (!spawn || !(speed > 0)) return false;

  // The shell's look-ahead ray covers one physics step of flight; this one spans a step either
  // side of the predicted point, on the shell's layers (armour plates included, which the
  // aiming layers leave out), relative to the target as the prediction is.
  const Vector3 direction = p.velocity / speed;
  // At 500 m/s and a physics step of 0.02 s this is 10 m: the ray starts 10 m before the predicted
  // point and ends 10 m past it.
  const float step = speed * Time::fixedDeltaTime();
  RaycastHit hit;
  if (!Physics::Raycast(p.point - direction * step, direction, hit, 2 * step,
                        LayerMask(Layer_Settings_CS::Layer_Mask)) ||
      !hit.transform)
    return false;
  // The shell's nose points along its own (world) velocity: the relative one plus the target's.
  Vector3 worldVelocity = p.velocity;
  if (const Aiming_Control_CS* aim = marker->aimingScript.get())
    if (const Rigidbody* target = aim->targetRigidbody.get()) worldVelocity += target->velocity();
  impact = ShellImpact::Evaluate(spawn->attackForce, worldVelocity, *hit.transform, hit.normal);
  // A wreck (root tagged Finish) or a tank in its start invincibility takes nothing from a hit.
  if (impact.target && (impact.target->isDead || impact.target->isInvincible ||
                        hit.transform->root().gameObject().CompareTag(tags::Finish))) {
    // Without a target Rate gives None, so the text stays visible and reads 0 in noneColor. This
    // has to come before the rating below.
    impact.target = nullptr;
    impact.damage = 0;
  }
  quality = Rate(impact, spawn->attackForce);
  // A false result here hides the text, and LateUpdate then resets the impact and quality already
  // stored.
  return HudPlacement::PlaceAt(transform(), hit.point);
}

void Armor_Preview_CS::LateUpdate() {
  Text* text = thisText.get();
  showing = Evaluate();
  if (!showing) {
    // Also drops the target pointer, which must not outlive the frame it was found in.
    impact = {};
    quality = Quality::None;
    if (text && text->enabled()) text->SetEnabled(false);
    return;
  }
  Transform& node = transform();
  // Relies on Evaluate having placed the node in this frame; otherwise the offset would add up
  // frame after frame.
  node.SetPosition(node.position() + Vector3(offset.x, offset.y, 0));
  if (!text) return;
  char label[sizeof(label_)];
  // At most 47 characters are written, which leaves room for the terminator; a longer label is
  // cut. Damage 123.6 in "{0} damage" gives "124 damage".
  const auto end = fmt::format_to_n(label, sizeof(label) - 1, fmt::runtime(labelFormat_),
                                    fmt::format("{:.0f}", impact.damage));
  *end.out = '\0';
  if (std::strcmp(label, label_) != 0) {
    std::memcpy(label_, label, sizeof(label_));
    text->SetText(label);
  }
  // Set even when the label is unchanged: damage 0.4 and 0 both read 0, but rate Poor and None.
  text->SetColor(ColorOf(quality));
  if (!text->enabled()) text->SetEnabled(true);
}

}  // namespace tb
