#pragma once
// A spawn point: creates its tank from tankPrefab at the start of the mission, writes the spawn
// point's settings into it before any of its components starts, and creates a fresh tank at
// the same place `interval` seconds after the previous one was destroyed (its root tagged
// "Finish"). The spawner is the tank's identity for scoring: the tank's damage component and
// muzzle keep it as spawnerScript and report through it to the score manager.
//
// Cycle: respawning (waiting, then possibly blocked) -> tank alive -> destroyed (the wreck
// stays) -> respawning. The player's first tank appears in the frame after the start. A spawner
// disabled while it waits (the end of a mission disables every spawner) never spawns again.
//
// Building a tank and starting it costs a millisecond or two, so the computer-driven tanks of all
// spawn points together take a few creations a frame: when a battle opens with every spawn point
// due at once, the rest follow in the next frames (in the order the spawn points asked), within
// kOpeningFrames while the scene is still fading in from black. The player's tank never waits.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Collider;

class Spawner_CS : public Component {
  TB_COMPONENT(Spawner_CS, Component)
 public:
  // Radius of the spawn point's blocking test, metres.
  static constexpr float kDetectRadius = 5;
  // Computer-driven tanks created in one frame, all spawn points together: at least
  // kTanksPerFrame, more where the scene's spawn points would otherwise take longer than
  // kOpeningFrames to create one tank each.
  static constexpr int kTanksPerFrame = 2;
  static constexpr int kOpeningFrames = 16;

  // Per-scene values.
  Prefab tankPrefab;            // the tank to create (required)
  float interval = 10;          // seconds of game time from a destruction to the next tank
  bool isPlayer = true;         // the created tank is the player's
  int relationship = 0;         // 0 friendly, 1 hostile
  float durability = 100;       // hit points given to the tank's damage component
  float maxSpeed = 7;           // top speed given to the tank's wheel drive
  float attackForce = 100;      // firepower given to the tank's muzzle
  int cost = 1;                 // score value of the tank
  // Given to the tank's AI (when it has one); a spawned tank always gets these values.
  Ref<GameObject> waypointPack;  // object whose children are the waypoints
  float waypointRadius = 5;
  int patrolType = 1;            // 0 in order, 1 random
  bool noAttack = false;
  bool breakthrough = false;
  float visibilityRadius = 512;
  float deadAngle = 30;          // degrees
  float approachDistance = 64;
  float lostCount = 30;          // seconds

  // Run-time state.
  Ref<GameObject> currentTank;  // the tank created last, alive or wrecked
  bool isRespawning = false;    // a Respawn routine is running

  // Registers with the score manager (when there is one) and starts Respawn(0). A spawner
  // without a template logs an error and removes itself.
  void Start() override;
  // When no respawn runs and the current tank's root carries "Finish": Respawn(interval), and
  // for the player's spawn point the respawn countdown circle.
  void Update() override;
  void VisitFields(FieldVisitor& v) override;

  // Timed routine: wait interval (game time); end if the spawner was disabled meanwhile; while
  // the spawn point is blocked wait 1 s and one frame; wait for a frame with a creation left
  // (computer-driven tanks, see the class comment); remove the wreck; create the new tank and
  // overwrite its settings in the same step.
  Routine Respawn(float interval);
  // True when the spawn point is blocked: a hull (body layer) within kDetectRadius that is not
  // the current tank's, or any hull while there is no current tank.
  bool Detect_Tank() const;
  // Writes this spawn point's settings into currentTank (see the class comment).
  void Overwrite_Settings();

 private:
  // Takes one of this frame's creations of computer-driven tanks; the player's tank needs none.
  bool TakeCreation();

  // Creations handed out, all spawn points together: the frame they were counted in and how many.
  static inline long long creationsFrame_ = -1;
  static inline int creations_ = 0;
  static inline int creationsAllowed_ = kTanksPerFrame;

  mutable std::vector<Collider*> overlaps_;
};

}  // namespace tb
