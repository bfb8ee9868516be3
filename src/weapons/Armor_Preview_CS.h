#pragma once
// The armour preview of the player's aim HUD: a text beside the lead marker, while a target is
// locked, with the damage a shell fired now would deal where the lead marker predicts it to
// strike, coloured good, poor or no effect. After all frame updates it takes the lead marker's
// prediction of the flight (the same simulation the marker shows), casts the shell's own
// look-ahead ray along the predicted flight across the predicted point to find the collider the
// shell would strike, and evaluates that impact with the shell's damage rule (ShellImpact) at the
// player's attack force; a wreck or a tank still invincible shows no effect. The number is shown
// in the language table's labelKey text ("{0} damage"), so the player reads what it is. The scene's preview
// is the last one created.
#include <string>

#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "weapons/ShellImpact.h"

namespace tb {

class Text;

class Armor_Preview_CS : public Component {
  TB_COMPONENT(Armor_Preview_CS, Component)
 public:
  enum class Quality { None = 0, Poor, Good };

  // Per-scene values.
  float goodRatio = 0.7f;                        // damage / attackForce from which a hit is good
  Color goodColor{0.35f, 1, 0.35f, 1};
  Color poorColor{1, 0.8f, 0.2f, 1};
  Color noneColor{0.7f, 0.7f, 0.7f, 1};
  Vector2 offset{0, -40};                        // pixels from the predicted point to the text
  std::string labelKey = "hud.damage_preview";   // language table text with {0} for the damage

  // Run-time state, refreshed after every frame update.
  Ref<Text> thisText;
  bool showing = false;       // a target is locked and the predicted flight strikes a collider
  ShellImpact impact;         // the predicted impact (its target pointer valid this frame only)
  Quality quality = Quality::None;

  static inline Ref<Armor_Preview_CS> instance;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // The quality of a damage at an attack force: None without a tank or damage, Good from
  // goodRatio x attackForce, Poor below.
  Quality Rate(const ShellImpact& impact, float attackForce) const;
  // The colour shown for a quality.
  const Color& ColorOf(Quality q) const;

 private:
  bool Evaluate();
  std::string labelFormat_ = "{0}";  // the language's text of labelKey
  char label_[48] = {};  // the shown number, kept to skip unchanged texts
};

}  // namespace tb
