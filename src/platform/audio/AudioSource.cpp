/*
 * Holds the scene's values in fields and pushes them into one voice. Fields can change without a
 * setter, through VisitFields, so Sync compares them with the voice, or with the last resolved
 * name, and forwards only differences; Awake, Play and SetSpatialBlend run it too, besides the
 * per-frame update. The pitch, volume and distance setters read back what the voice accepted,
 * which keeps field and voice equal.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(AudioSource)

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() { AudioSystem::Unregister(*this); }

void AudioSource::VisitFields(FieldVisitor& v) {
  v.Field("clip", clipName_);
  v.Field("loop", loop_);
  v.Field("pitch", pitch_);
  v.Field("volume", volume_);
  v.Field("playOnAwake", playOnAwake_);
  v.Field("spatialBlend", spatialBlend_);
  v.Field("minDistance", minDistance_);
  v.Field("maxDistance", maxDistance_);
  v.Field("mixerGroup", mixerGroup_);
}

void AudioSource::Awake() { Sync(); }

void AudioSource::OnEnable() {
  AudioSystem::Register(*this);
  // The clip was resolved by the Sync in Awake, which must run first; a source without one stays
  // quiet.
  if (playOnAwake_ && voice_.clip()) Play();
}

void AudioSource::OnDisable() {
  voice_.Stop();
  AudioSystem::Unregister(*this);
}

void AudioSource::SetClipName(std::string_view name) {
  clipName_ = name;
  ResolveClip();
}

void AudioSource::SetClip(AudioClipPtr clip) {
  clipName_ = clip ? clip->name() : std::string();
  resolvedClipName_ = clipName_;
  voice_.SetClip(std::move(clip));
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  voice_.SetLoop(loop);
}

void AudioSource::SetPitch(float pitch) {
  voice_.SetPitch(pitch);
  pitch_ = voice_.pitch();
}

void AudioSource::SetVolume(float volume) {
  voice_.SetVolume(volume);
  volume_ = voice_.volume();
}

void AudioSource::SetSpatialBlend(float blend) {
  if (std::isnan(blend)) return;
  spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
  Sync();
}

void AudioSource::SetDistances(float minDistance, float maxDistance) {
  voice_.SetDistances(minDistance, maxDistance);
  minDistance_ = voice_.minDistance();
  maxDistance_ = voice_.maxDistance();
}

void AudioSource::SetMixerGroup(std::string_view groupName) {
  mixerGroup_ = groupName;
  ResolveGroup();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    log::Warning("AudioSource on '{}': cannot play while disabled or inactive", gameObject().path());
    return;
  }
  // Fields written since the last frame, and a 3D object's position, reach the voice before it
  // starts.
  Sync();
  voice_.Play();
}

void AudioSource::Stop() { voice_.Stop(); }

void AudioSource::Sync() {
  if (clipName_ != resolvedClipName_) ResolveClip();
  if (mixerGroup_ != resolvedGroupName_) ResolveGroup();
  if (voice_.loop() != loop_) voice_.SetLoop(loop_);
  // Values written through the fields are clamped by the voice and read back, so an
  // out-of-range scene value is pushed once, not every frame.
  if (voice_.pitch() != pitch_) {
    voice_.SetPitch(pitch_);
    pitch_ = voice_.pitch();
  }
  // A volume field of 1.5 comes back as 1 here, so the next Sync finds both equal and does
  // nothing.
  if (voice_.volume() != volume_) {
    voice_.SetVolume(volume_);
    volume_ = voice_.volume();
  }
  if (voice_.minDistance() != minDistance_ || voice_.maxDistance() != maxDistance_) {
    voice_.SetDistances(minDistance_, maxDistance_);
    minDistance_ = voice_.minDistance();
    maxDistance_ = voice_.maxDistance();
  }
  // Written as a negation because NaN fails >= and so lands here with the negatives.
  if (!(spatialBlend_ >= 0.0f)) spatialBlend_ = 0.0f;  // NaN too
  spatialBlend_ = std::min(spatialBlend_, 1.0f);
  // The voice is either 2D or 3D, not a mix: 0.49 gives 2D, 0.5 gives 3D.
  const bool spatial = spatialBlend_ >= 0.5f;
  if (voice_.spatial() != spatial) voice_.SetSpatial(spatial);
  if (spatial) {
    const Vector3 p = transform().position();
    if (p != voice_.position()) voice_.SetPosition(p);
  }
}

void AudioSource::ResolveClip() {
  // Recorded before the lookup, so an unknown name is reported once rather than on every Sync.
  resolvedClipName_ = clipName_;
  if (clipName_.empty()) {
    voice_.SetClip(nullptr);
    return;
  }
  // A held clip of this name is kept without asking AudioClips, so one registered later under the
  // same name does not replace it here.
  if (voice_.clip() && voice_.clip()->name() == clipName_) return;
  AudioClipPtr clip = AudioClips::Find(clipName_);
  if (!clip) log::Error("AudioSource on '{}': field clip: no clip named '{}'", gameObject().path(), clipName_);
  voice_.SetClip(std::move(clip));
}

void AudioSource::ResolveGroup() {
  // Noted before parsing for the same reason as the clip name: a bad group logs once.
  resolvedGroupName_ = mixerGroup_;
  AudioGroup group = AudioGroup::Master;
  if (!AudioMixer::ParseGroup(mixerGroup_, group)) {
    log::Error("AudioSource on '{}': field mixerGroup: no mixer group '{}' (Master, SE or BGM); routed to Master",
               gameObject().path(), mixerGroup_);
    group = AudioGroup::Master;
  }
  voice_.SetGroup(group);
}

}  // namespace tb
