#pragma once
// The lead marker of the player's tank: where a shell fired now would arrive. After all frame
// updates, while a target is locked, it simulates the flight from the muzzle relative to the
// target (the target's velocity taken off the muzzle velocity) under gravity, one physics step
// at a time for up to calculationTime seconds, line-casting each stretch against the aiming
// layers. The marker shows rightSprite where the path meets a rigid body that is not a destroyed
// tank, and wrongSprite where it meets anything else, reaches the aim point's horizontal
// distance, or runs out of time. The scene's marker is the last one created.
#include <string>

#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Aiming_Control_CS;
class Fire_Spawn_CS;
class Image;

class LeadMarker_Control_CS : public Component {
  TB_COMPONENT(LeadMarker_Control_CS, Component)
 public:
  // Per-scene values.
  std::string rightSprite;      // sprite names
  std::string wrongSprite;
  float calculationTime = 2;    // seconds of flight simulated

  // Run-time state.
  Ref<Transform> thisTransform;
  Ref<Image> thisImage;
  Ref<Aiming_Control_CS> aimingScript;  // set by the player's aiming control
  Ref<Transform> firePointTransform;    // the player's muzzle, set by its shell spawner
  float bulletSpeed = 250;              // the player's muzzle speed, m/s

  static inline Ref<LeadMarker_Control_CS> instance;

  struct Prediction {
    Vector3 point{0.0f};     // where the simulated path ends, world space
    bool hit = false;        // it ends on a live rigid body
    bool struck = false;     // a line-cast stretch struck something at point
    float time = 0;          // seconds of flight to point
    Vector3 velocity{0.0f};  // the shell's velocity there relative to the target, m/s
  };

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // The player's shell spawner at its start: the muzzle node and the muzzle speed.
  void Get_Fire_Spwan_Script(Fire_Spawn_CS* fireSpawnScript);
  // The simulated flight from muzzle with velocity (relative to the target) towards a point
  // horizontalReach metres away.
  Prediction Predict(const Vector3& muzzle, const Vector3& velocity, float horizontalReach) const;
  // The flight LateUpdate shows, from the current muzzle and lock; false (the marker hidden)
  // without an aiming control or muzzle, in mode 0 or with no target locked.
  bool PredictNow(Prediction& out) const;
};

}  // namespace tb
