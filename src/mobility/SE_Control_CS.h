#pragma once
// The engine sound of a tank, on the sound's object inside the tank: a looping source whose
// pitch and volume follow the load. The load is the hull speed over maxSpeed while the driver
// gives throttle, else the hull's turn rate over the turn rate that counts as full at this
// tank's top speed; it is smoothed (about 2/3 s from 0 to 0.99 at 40 frames per second).
#include "platform/object/Component.h"

namespace tb {

class AudioSource;
class ID_Control_CS;
class Wheel_Control_CS;

class SE_Control_CS : public Component {
  TB_COMPONENT(SE_Control_CS, Component)
 public:
  // Per-tank values.
  float minPitch = 1;                   // at rest
  float maxPitch = 2;                   // at full load
  float minVolume = 0.1f;               // linear, at rest
  float maxVolume = 0.3f;               // linear, at full load
  float pivotTurningDenominator = 4.5f; // rad/s of turn that count as full load at standardSpeed
  float standardSpeed = 12;             // m/s, the top speed pivotTurningDenominator refers to

  // Run-time state.
  Ref<AudioSource> thisAudioSource;     // on the same object, found at start
  Ref<Wheel_Control_CS> wheelControlScript;  // from "Get_ID_Script"
  float currentRate = 0;                // smoothed load, 0..1
  float soundVelocity = 0;              // smoothing state

  void VisitFields(FieldVisitor& v) override;
  // Takes the source on this object (none: an error naming the object, and the component is
  // removed), makes it loop at volume 0 and starts it.
  void Start() override;
  void Update() override;
  // Per frame, skipped while there is no drive.
  void Engine_Sound();

  void Get_ID_Script(ID_Control_CS* idScript);
  // Off while paused; the sound stops on pause and plays again from its start on resume.
  void Pause(bool isPaused);
  // A wreck is silent: the sound's whole object is removed.
  void Destroyed_Linkage();
};

}  // namespace tb
