#pragma once
// One playing sound: a clip with loop, pitch, volume, a 2D or 3D placement and a mixer group.
// Owns one OpenAL source while a device is open; without one it keeps every setting and its
// playing state and goes on where the clock says once a device opens. Main thread only.
//
// Effective gain = volume × the group's gains (group × Master) × the listener volume; 3D voices
// are further attenuated by distance (inverse distance, clamped to minDistance..maxDistance).
// A music source is a 2D voice routed to AudioGroup::BGM.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/math/Types.h"

namespace tb {

namespace audio_internal {
struct VoiceState;
}

struct AudioVoiceSettings {
  AudioClipPtr clip{};
  bool loop = false;
  // Playback rate factor; 2 plays an octave higher and twice as fast [Limit: 0..AudioVoice::kMaxPitch].
  float pitch = 1;
  // Linear [Limit: 0..1].
  float volume = 1;
  // true: placed at position in world space and attenuated by distance; false: heard at the
  // listener whatever its pose (music, interface sounds).
  bool spatial = false;
  Vector3 position{0, 0, 0};
  // Metres, for 3D voices: full volume up to minDistance, no further attenuation past maxDistance.
  float minDistance = 1;
  float maxDistance = 500;
  AudioGroup group = AudioGroup::Master;
};

class AudioVoice {
 public:
  static constexpr float kMaxPitch = 10.0f;

  explicit AudioVoice(const AudioVoiceSettings& settings = {});
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;
  // A moved-from voice may only be destroyed or assigned to.
  AudioVoice(AudioVoice&& other) noexcept;
  AudioVoice& operator=(AudioVoice&& other) noexcept;

  // Changing the clip stops the voice (as a new record on a turntable would).
  void SetClip(AudioClipPtr clip);
  const AudioClipPtr& clip() const;
  void SetLoop(bool loop);
  bool loop() const;
  // Values are clamped to their limits; a value that is not a number is ignored.
  void SetPitch(float pitch);
  float pitch() const;
  void SetVolume(float volume);
  float volume() const;
  void SetSpatial(bool spatial);
  bool spatial() const;
  // World space, metres; heard only when spatial.
  void SetPosition(const Vector3& position);
  const Vector3& position() const;
  void SetDistances(float minDistance, float maxDistance);
  float minDistance() const;
  float maxDistance() const;
  void SetGroup(AudioGroup group);
  AudioGroup group() const;

  // Plays the clip from its start (restarting if it was playing). Nothing plays without a clip.
  void Play();
  void Stop();
  // True from Play until Stop, or until a non-looping clip has played to its end.
  bool isPlaying() const;

  // volume × group gains × listener volume (before distance attenuation).
  float effectiveGain() const;
  // An OpenAL source stands behind this voice.
  bool hasOutput() const;

 private:
  std::unique_ptr<audio_internal::VoiceState> state_;
};

}  // namespace tb
