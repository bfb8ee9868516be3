#pragma once
// The durability of one tank, on the tank root. Shells call Get_Damage; the tank is destroyed
// when its durability runs out, when the hull falls below killHight or when the hull rolls past
// 90 degrees, and the destruction is announced to every part of the tank by the broadcast
// "Destroyed_Linkage" from the tank root. A freshly started tank is invincible for its first
// invincibleSeconds (a hit still wakes its computer player). While the durability is below
// dyingRate of the start value the damage effect (dyingPrefab) burns on the hull; at destruction
// the wreck effect (destroyedPrefab) replaces it.
//
// Reports go to the score manager (ScoreLink) only when the tank has a spawner and the scene a
// score manager; the floating durability text (Damage_Display_CS) lives on the scene's canvas
// named canvasName.
#include <string>

#include "platform/object/Component.h"

namespace tb {

class AI_Control_CS;
class Damage_Display_CS;
class ID_Control_CS;
class Spawner_CS;

class Damage_Control_CS : public Component {
  TB_COMPONENT(Damage_Control_CS, Component)
 public:
  static constexpr float invincibleSeconds = 5;

  // Per-tank values (scene or template; the spawner overwrites durability).
  float durability = 300;                   // starting hit points; +infinity: no hit destroys the tank
  Prefab destroyedPrefab;                   // wreck effect, created on the hull at destruction
  Prefab dyingPrefab;                       // damage effect, created on the hull below dyingRate
  float dyingRate = 0.3f;                   // share of the start durability, 0..1
  Prefab textPrefab;                        // floating durability text (carries a Damage_Display_CS)
  std::string canvasName = "Canvas_Texts";  // the screen canvas object that receives the text
  float killHight = -64;                    // world height in metres; the score manager's replaces it

  // Run-time state.
  Ref<Spawner_CS> spawnerScript;            // set by the spawner that created the tank
  Ref<Transform> bodyTransform;             // the hull, from "Get_ID_Script"
  Ref<Damage_Display_CS> displayScript;     // the floating text made at start
  float initialDurability = 0;              // durability at start
  float currentDurability = 0;              // always within 0..initialDurability
  Ref<GameObject> dyingObject;              // the damage effect while it burns
  bool isInvincible = false;
  bool isPlayer = false;                    // from "Get_ID_Script"
  bool isDead = false;                      // destruction has started; no more damage
  Ref<AI_Control_CS> aiScript;              // from "Get_ID_Script"; present on computer-driven tanks

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  // The height and roll check.
  void Update() override;
  // The floating text lives on a canvas outside the tank: it goes with the tank.
  void OnDestroy() override;

  // Start step: kill height, durability, first report, floating text, invincibility. A
  // damage control outside a linked tank (no hull from "Get_ID_Script") logs an error and
  // removes itself.
  void Initialize();
  // Applies a hit of damageValue hit points (negative heals, never above the start value).
  // True only when this very call destroyed the tank.
  bool Get_Damage(float damageValue);
  // Adds recoveryValue hit points (clamped to 0..initialDurability); the damage effect goes out
  // once the durability is above dyingRate again.
  void Get_Recovery(float recoveryValue);
  // isInvincible for duration seconds of scaled time.
  Routine Invincible_Timer(float duration);
  // Marks the tank dead, reports the loss and broadcasts "Destroyed_Linkage" from the tank root.
  void Start_Destroying();

  // Linkage.
  void Get_ID_Script(ID_Control_CS* idScript);
  // Wreck effect on the hull, the floating text and the damage effect removed, then this component.
  void Destroyed_Linkage();
  void Pause(bool isPaused);

 private:
  void Report_Durability() const;
  void Show_Dying_Effect();
};

}  // namespace tb
