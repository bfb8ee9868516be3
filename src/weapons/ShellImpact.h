#pragma once
// What a shell does to the collider it strikes, shared by the shell's impact and the armour
// preview of the aim HUD so that both always agree: the struck tank is the one whose root
// carries a Damage_Control_CS; the damage is attackForce x the angle factor
// sqrt(|90 - angle| / 90) (at most 1; 1 square on, 0 grazing) x the damageMultiplier of the
// Armor_Collider_CS on the struck collider's node (1 on plain plating).
#include "platform/math/Types.h"

namespace tb {

class Damage_Control_CS;
class Transform;

struct ShellImpact {
  Damage_Control_CS* target = nullptr;  // the struck tank's damage control; null for scenery
  float angle = 0;                      // degrees between the shell's forward axis and the normal
  float angleFactor = 0;                // sqrt(|90 - angle| / 90), at most 1
  float multiplier = 1;                 // the struck plate's armour multiplier
  float damage = 0;                     // attackForce x angleFactor x multiplier; 0 without target

  // shellForward: the shell's forward axis (world space, any length); normal: the struck
  // surface's normal (facing the shell). The pointers in the result are valid for this frame.
  static ShellImpact Evaluate(float attackForce, const Vector3& shellForward, Transform& struck,
                              const Vector3& normal);
  // The angle factor of an impact angle in degrees (180 square on).
  static float AngleFactor(float angleDegrees);
};

}  // namespace tb
