#pragma once
// A sound source on a scene object: one AudioVoice with its clip named in the clip registry
// (AudioClips). A 3D source (spatialBlend 0.5 or more) is heard where its object is; the
// AudioSystem moves it with the object once per frame, and Play places it first.
//
// Lifecycle: enabling it (or activating its object) plays it when playOnAwake is set;
// disabling, deactivating or removing it stops it.
#include <string>
#include <string_view>

#include "platform/audio/AudioVoice.h"
#include "platform/object/Component.h"

namespace tb {

class AudioSource : public Component {
  TB_COMPONENT(AudioSource, Component)
 public:
  AudioSource();
  ~AudioSource() override;

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The clip by registry name; "" for none. An unknown name logs an error naming the object
  // and leaves the source without a clip (the name is kept).
  void SetClipName(std::string_view name);
  const std::string& clipName() const { return clipName_; }
  // A clip made or read at run time; the clip name becomes its name.
  void SetClip(AudioClipPtr clip);
  const AudioClipPtr& clip() const { return voice_.clip(); }

  void SetLoop(bool loop);
  bool loop() const { return loop_; }
  // Playback rate factor [Limit: 0..AudioVoice::kMaxPitch].
  void SetPitch(float pitch);
  float pitch() const { return pitch_; }
  // Linear [Limit: 0..1].
  void SetVolume(float volume);
  float volume() const { return volume_; }
  void SetPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }
  bool playOnAwake() const { return playOnAwake_; }
  // 0: 2D (heard at the listener), 1: 3D. Values of 0.5 and more count as 3D [Limit: 0..1].
  void SetSpatialBlend(float blend);
  float spatialBlend() const { return spatialBlend_; }
  // Metres, for 3D: full volume up to minDistance, no further fading past maxDistance.
  void SetDistances(float minDistance, float maxDistance);
  float minDistance() const { return minDistance_; }
  float maxDistance() const { return maxDistance_; }
  // "Master", "SE" or "BGM" ("" is Master). An unknown name logs an error naming the object and
  // routes to Master.
  void SetMixerGroup(std::string_view groupName);
  const std::string& mixerGroup() const { return mixerGroup_; }

  // From the clip's start (restarting it). A source that is disabled or on an inactive object
  // does not play (a warning says so).
  void Play();
  void Stop();
  bool isPlaying() const { return voice_.isPlaying(); }

  // The voice behind the source (effective gain, output).
  const AudioVoice& voice() const { return voice_; }

 private:
  friend class AudioSystem;
  // Brings the voice in line with the fields (they may have been written through VisitFields)
  // and, for 3D, with the object's position. Called by the AudioSystem once per frame.
  void Sync();
  void ResolveClip();
  void ResolveGroup();

  // Per-scene values.
  std::string clipName_;
  bool loop_ = false;
  float pitch_ = 1;
  float volume_ = 1;
  bool playOnAwake_ = true;
  float spatialBlend_ = 0;
  float minDistance_ = 1;
  float maxDistance_ = 500;
  std::string mixerGroup_;

  // Run-time state.
  AudioVoice voice_;
  std::string resolvedClipName_;   // the name voice_'s clip was looked up under
  std::string resolvedGroupName_;  // the name voice_'s group was parsed from
  std::size_t registryIndex_ = kUnregistered;
  static constexpr std::size_t kUnregistered = ~std::size_t(0);
};

}  // namespace tb
