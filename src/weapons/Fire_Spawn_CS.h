#pragma once
// The shell spawner, on the muzzle node (whose forward axis is the line of fire). Each shot
// creates the muzzle effect on the muzzle and the shell spawnOffset metres ahead of it, hands
// the shell the tank's attackForce and spawner, tags it "Finish", puts it on the bullet layer,
// and gives it its muzzle speed one physics step later.
#include "platform/object/Component.h"

namespace tb {

class ID_Control_CS;
class Spawner_CS;

class Fire_Spawn_CS : public Component {
  TB_COMPONENT(Fire_Spawn_CS, Component)
 public:
  // Per-tank values (the spawner overwrites attackForce).
  Prefab bulletPrefab;         // the shell: a Bullet_Nav_CS and a Rigidbody
  Prefab firePrefab;           // optional muzzle effect
  float attackForce = 100;     // damage of a square hit on plain plating
  float bulletVelocity = 250;  // muzzle speed, m/s
  float spawnOffset = 1;       // metres ahead of the muzzle node

  // Run-time state.
  Ref<Spawner_CS> spawnerScript;  // set by the spawner that created the tank; handed to each shell
  bool canAim = false;            // the line of fire is clear (written and read by the computer player)
  Ref<Transform> thisTransform;   // the muzzle node
  bool isPlayer = false;          // from "Get_ID_Script"

  void VisitFields(FieldVisitor& v) override;
  // Records the muzzle; the player's spawner hands itself to the lead marker.
  void Start() override;

  // One shot: starts Generate_Bullet.
  void Fire_Linkage();
  // Creates the effect and the shell at once, then waits for the next physics step and sets
  // the shell's velocity to its forward axis x bulletVelocity.
  Routine Generate_Bullet();

  void Get_ID_Script(ID_Control_CS* idScript);
};

}  // namespace tb
