/*
 * Turns the drive's state into the pitch and volume of one looping source. The drive arrives by
 * the Get_ID_Script message, and Update does nothing to the sound until both it and the source are
 * present. The smoothed load is carried from frame to frame in currentRate and soundVelocity, and
 * a pause leaves both untouched.
 */
#include "mobility/SE_Control_CS.h"

#include "core/ID_Control_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "platform/math/MathUtil.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(SE_Control_CS,
                    .messages = {TB_MESSAGE(SE_Control_CS, Get_ID_Script), TB_MESSAGE(SE_Control_CS, Pause),
                                 TB_MESSAGE(SE_Control_CS, Destroyed_Linkage)})

void SE_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("minPitch", minPitch);
  v.Field("maxPitch", maxPitch);
  v.Field("minVolume", minVolume);
  v.Field("maxVolume", maxVolume);
  v.Field("pivotTurningDenominator", pivotTurningDenominator);
  v.Field("standardSpeed", standardSpeed);
}

void SE_Control_CS::Start() {
  AudioSource* source = GetComponent<AudioSource>();
  if (!source) {
    log::Error("No AudioSource is attached to the engine sound object {}", gameObject().name());
    Destroy(this);
    return;
  }
  thisAudioSource = source;
  source->SetLoop(true);
  source->SetVolume(0);
  source->Play();
}

void SE_Control_CS::Update() { Engine_Sound(); }

void SE_Control_CS::Engine_Sound() {
  const Wheel_Control_CS* drive = wheelControlScript.get();
  AudioSource* source = thisAudioSource.get();
  // Until the drive is known the volume stays at the 0 set in Start; if the drive goes away later,
  // the last pitch and volume hold.
  if (!drive || !source) return;
  float target = 0;
  if (drive->moveAxis.y != 0) {
    target = drive->maxSpeed > 0 ? drive->currentVelocityMag / drive->maxSpeed : 0.0f;
  } else {
    // The full turn rate scales with top speed: with the defaults, maxSpeed 6 gives 4.5 * 6 / 12 =
    // 2.25 rad/s.
    const float fullTurn = pivotTurningDenominator * (drive->maxSpeed / standardSpeed);
    target = fullTurn > 0 ? drive->currentAngularVelocityMag / fullTurn : 0.0f;
  }
  target = Clamp01(target);
  const float dt = Time::deltaTime();
  // The smoothing time is two frames long, so it shrinks as the frame rate rises.
  currentRate = SmoothDamp(currentRate, target, soundVelocity, 2.0f * dt, 2.0f, dt);
  const float load = Clamp01(currentRate);
  // With the defaults, load 0.5 gives pitch 1.5 and volume 0.2.
  source->SetPitch(minPitch + load * (maxPitch - minPitch));
  source->SetVolume(minVolume + load * (maxVolume - minVolume));
}

void SE_Control_CS::Get_ID_Script(ID_Control_CS* idScript) {
  if (idScript) wheelControlScript = idScript->wheelControlScript;
}

void SE_Control_CS::Pause(bool isPaused) {
  SetEnabled(!isPaused);
  if (AudioSource* source = thisAudioSource.get()) {
    if (isPaused) source->Stop();
    else source->Play();
  }
}

void SE_Control_CS::Destroyed_Linkage() { Destroy(gameObject()); }

}  // namespace tb
