#pragma once
// Sound effects made by our own DSP code: deterministic (equal settings give equal samples),
// mono float clips at the settings' sample rate, peaks at or below 0.95. One-shots start at
// once and end in silence; the engine loop is seamless when played looping.
#include <cstdint>
#include <string>

#include "platform/audio/AudioClip.h"

namespace tb {

struct EngineLoopSettings {
  std::string name = "engine_loop";
  int sampleRate = AudioClip::kDefaultSampleRate;
  // Loop length, seconds; rounded to a whole, even number of firing cycles.
  float seconds = 2.0f;
  // Cylinder firings per second at pitch 1 (a six-cylinder diesel idling at 640 rpm: 32 Hz).
  float firingHz = 32.0f;
  // Share of combustion noise against the tonal rumble, 0..1.
  float roughness = 0.5f;
  uint32_t seed = 1;
};

struct ShotSettings {
  std::string name = "gun_shot";
  int sampleRate = AudioClip::kDefaultSampleRate;
  float seconds = 1.6f;
  // Frequency the muzzle thump starts at and falls to, Hz.
  float thumpStartHz = 110.0f;
  float thumpEndHz = 38.0f;
  uint32_t seed = 2;
};

struct ImpactSettings {
  std::string name = "impact";
  int sampleRate = AudioClip::kDefaultSampleRate;
  float seconds = 0.9f;
  // Lowest ringing partial of the struck armour plate, Hz.
  float ringHz = 410.0f;
  uint32_t seed = 3;
};

struct ExplosionSettings {
  std::string name = "explosion";
  int sampleRate = AudioClip::kDefaultSampleRate;
  float seconds = 3.2f;
  uint32_t seed = 4;
};

struct KillSettings {
  std::string name = "kill_confirm";
  int sampleRate = AudioClip::kDefaultSampleRate;
  float seconds = 1.5f;
  // The bright bell over the blast that tells the player the kill was theirs, Hz.
  float bellHz = 988.0f;
  uint32_t seed = 6;
};

struct ClickSettings {
  std::string name = "ui_click";
  int sampleRate = AudioClip::kDefaultSampleRate;
  float seconds = 0.05f;
  float toneHz = 1750.0f;
  uint32_t seed = 5;
};

class AudioSynth {
 public:
  // Diesel rumble: firing pulses with a resonant knock and combustion noise over low harmonics of
  // the crank and firing rates. Every component repeats a whole number of times per loop.
  static AudioClipPtr EngineLoop(const EngineLoopSettings& settings = {});
  // Tank gun: a noise blast with a falling low-pass, a falling low thump and a long rumbling tail.
  static AudioClipPtr GunShot(const ShotSettings& settings = {});
  // Shell on armour: a short crack and a few inharmonic metal partials ringing out.
  static AudioClipPtr Impact(const ImpactSettings& settings = {});
  // A boom with a sub-bass drop, a darkening roar and crackles that thin out.
  static AudioClipPtr Explosion(const ExplosionSettings& settings = {});
  // The player's kill: a hard, close blast with a ringing two-note bell on top, driven into
  // saturation so that it stands out above the guns.
  static AudioClipPtr KillConfirm(const KillSettings& settings = {});
  // A short, soft interface tick.
  static AudioClipPtr UiClick(const ClickSettings& settings = {});
};

}  // namespace tb
