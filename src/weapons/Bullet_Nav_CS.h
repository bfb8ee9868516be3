#pragma once
// A shell in flight, on the shell object (with its Rigidbody). Each physics step it turns its
// nose along its velocity and casts a ray one step ahead (speed x physics step), so fast shells
// never pass through thin plates; what the ray finds is struck at the next step, at the exact
// ray point, along the flight the ray found it on (also when the physics engine reports a
// collision after the step in which the ray found it: the shell may have tunnelled past the
// struck plate, or been deflected, by then). A collision with
// nothing detected ahead strikes what it touched. On impact it creates the
// impact effect and, when the struck object belongs to a tank, deals damage: attackForce x the
// angle factor sqrt(|90 - angle| / 90) (1 square on, 0 grazing) x the struck armour plate's
// multiplier. A kill is credited to the firing tank's spawner, and a kill by the player's gun
// counted in playerKills (the HUD's KillFeedback hears it). The shell is removed at impact, or
// lifeTime seconds after it started.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Rigidbody;
class Spawner_CS;

class Bullet_Nav_CS : public Component {
  TB_COMPONENT(Bullet_Nav_CS, Component)
 public:
  // Per-template values.
  float lifeTime = 5;           // seconds after start at which the shell is removed
  Prefab brokenObject;          // optional impact effect, created where the shell hits
  Ref<Rigidbody> thisRigidbody;  // the shell's body; default: the one on this object

  // Set by the firing component.
  float attackForce = 0;
  Ref<Spawner_CS> spawnerScript;
  bool firedByPlayer = false;

  // Tanks destroyed by the player's shells since the program started.
  static inline int playerKills = 0;

  // Run-time state.
  Ref<Transform> thisTransform;
  bool isLiving = true;          // cleared at impact
  bool hasDetected = false;      // the look-ahead ray struck something in the last step
  Vector3 rayOrigin{0.0f};       // the last look-ahead ray: origin (the body's position) ...
  Vector3 rayDirection{0.0f};    // ... and unit direction (zero below 0.00001 m/s)
  Vector3 hitPos{0.0f};          // where the ray struck, world space
  Ref<Transform> hitTransform;   // node of the struck collider
  Vector3 hitNormal{0.0f};       // surface normal there, facing the shell

  void VisitFields(FieldVisitor& v) override;
  // Takes the node and the body, and schedules the removal after lifeTime.
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

  // Moves to a detected hit and strikes it, or casts the next look-ahead ray.
  void Cast_Ray();
  void Hit();

  // The damage of a hit: attackForce x angle factor x armour multiplier (see ShellImpact). angleDegrees is the
  // angle between the shell's forward axis and the struck surface's normal (180 square on).
  static float Damage(float attackForce, float angleDegrees, float armourMultiplier);
};

}  // namespace tb
