#pragma once
// The trigger and the reload timer of one tank's gun, on the cannon node. Once per frame, while
// the gun is loaded and the tank is the player's or computer-driven, it asks its input variant
// (touch for the player, the AI's for computer tanks) whether to Fire. A shot creates the shell
// (Fire_Spawn_CS), starts the barrel's recoil slide (Barrel_Control_CS), kicks the hull backwards
// with an impulse of recoilForce at the cannon and starts Reload, which counts frame time up to
// reloadTime.
#include "platform/object/Component.h"

namespace tb {

class AI_Control_CS;
class Aiming_Control_CS;
class Barrel_Control_CS;
class Fire_Control_Input_00_Base_CS;
class Fire_Spawn_CS;
class ID_Control_CS;
class Rigidbody;

class Fire_Control_CS : public Component {
  TB_COMPONENT(Fire_Control_CS, Component)
 public:
  // Per-tank values.
  float reloadTime = 4;            // seconds from a shot until the gun is loaded again
  float recoilForce = 5000;        // backward impulse on the hull per shot, N·s
  bool useReloadingCircle = true;  // the player's gun feeds the reload indicator

  // Run-time state.
  bool isLoaded = true;
  float loadingCount = 0;          // seconds of the running reload, at most reloadTime
  Ref<AI_Control_CS> aiScript;     // from "Get_ID_Script"; present on computer-driven tanks
  Ref<Fire_Spawn_CS> fireSpawnScript;           // from "Get_ID_Script"
  Ref<Aiming_Control_CS> aimingControlScript;   // from "Get_ID_Script" (read by the AI's trigger)
  Ref<Rigidbody> bodyRigidbody;                 // the hull's body, from "Get_ID_Script"
  Ref<Transform> thisTransform;                 // the cannon node
  Ref<Barrel_Control_CS> barrelScript;          // found at start on the turret or below it
  Ref<Fire_Control_Input_00_Base_CS> inputScript;
  bool isPlayer = false;                        // from "Get_ID_Script"

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // Start step: barrel, input variant (AI or touch), reload indicator registration.
  void Initialize();
  // One shot (callers only fire while loaded).
  void Fire();
  // isLoaded false, then loadingCount grows by each frame's duration (the shot's frame first)
  // until it reaches reloadTime.
  Routine Reload();
  // The tank is computer-driven (aiScript names a live component).
  bool hasAiScript() const;

  // Linkage.
  void Get_ID_Script(ID_Control_CS* idScript);
  // No more shots: the component is removed.
  void Destroyed_Linkage();
  void Pause(bool isPaused);

 protected:
  // Attaches Fire_Control_Input_99_AI_CS (computer-driven tanks) or the touch variant.
  virtual void Set_Input_Script();

 private:
  int reloadGeneration_ = 0;  // a newer Reload makes an older one end untouched
};

}  // namespace tb
