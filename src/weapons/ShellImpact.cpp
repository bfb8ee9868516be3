/*
 * Combines the impact angle, the struck node's armour and the root's damage control into one
 * damage result, without applying it.
 */
#include "weapons/ShellImpact.h"

#include <cmath>

#include "damage/Armor_Collider_CS.h"
#include "damage/Damage_Control_CS.h"
#include "platform/math/MathUtil.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"

namespace tb {

float ShellImpact::AngleFactor(float angleDegrees) {
  // 180 degrees gives 1, 135 gives sqrt(0.5), about 0.71, and 90 gives 0. The absolute value makes
  // 45 count the same as 135.
  return std::fmin(std::sqrt(std::fabs(90 - angleDegrees) / 90), 1.0f);
}

ShellImpact ShellImpact::Evaluate(float attackForce, const Vector3& shellForward, Transform& struck,
                                  const Vector3& normal) {
  ShellImpact impact;
  impact.target = struck.root().gameObject().GetComponent<Damage_Control_CS>();
  impact.angle = Angle(shellForward, normal);
  impact.angleFactor = AngleFactor(impact.angle);
  // Read from the struck node, not the root, so plates of one tank can differ.
  if (const Armor_Collider_CS* armour = struck.gameObject().GetComponent<Armor_Collider_CS>())
    impact.multiplier = armour->damageMultiplier;
  if (impact.target) impact.damage = attackForce * impact.angleFactor * impact.multiplier;
  return impact;
}

}  // namespace tb
