/*
 * Each setter stores its value in the voice's VoiceState and then has the shared backend apply it,
 * so the getters read back the stored, clamped value whether or not a source exists. The
 * constructor registers the state with the backend; the destructor and move assignment take it out
 * again. Moving a voice hands over only the pointer, so the state the backend was given keeps its
 * address.
 */
#include "platform/audio/AudioVoice.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/audio/AudioBackend.h"

namespace tb {

using audio_internal::Backend;
using audio_internal::VoiceState;

AudioVoice::AudioVoice(const AudioVoiceSettings& s) : state_(std::make_unique<VoiceState>()) {
  VoiceState& v = *state_;
  v.clip = s.clip;
  v.loop = s.loop;
  v.group = s.group;
  v.spatial = s.spatial;
  v.position = s.position;
  Backend::Get().AddVoice(v);  // before the setters, which clamp and push to the source
  SetPitch(s.pitch);
  SetVolume(s.volume);
  SetDistances(s.minDistance, s.maxDistance);
}

AudioVoice::~AudioVoice() {
  // state_ is null after a move, and then there is nothing to remove.
  if (state_) Backend::Get().RemoveVoice(*state_);
}

AudioVoice::AudioVoice(AudioVoice&& other) noexcept : state_(std::move(other.state_)) {}

AudioVoice& AudioVoice::operator=(AudioVoice&& other) noexcept {
  if (this != &other) {
    // The state held so far must leave the backend before the next line frees it.
    if (state_) Backend::Get().RemoveVoice(*state_);
    state_ = std::move(other.state_);
  }
  return *this;
}

void AudioVoice::SetClip(AudioClipPtr clip) {
  assert(state_);
  // Setting the clip already in place returns early, so a playing voice goes on undisturbed.
  if (clip == state_->clip) return;
  Backend::Get().Stop(*state_);
  state_->clip = std::move(clip);
  Backend::Get().ApplyClip(*state_);
}
const AudioClipPtr& AudioVoice::clip() const { return state_->clip; }

void AudioVoice::SetLoop(bool loop) {
  state_->loop = loop;
  Backend::Get().ApplyLoop(*state_);
}
bool AudioVoice::loop() const { return state_->loop; }

void AudioVoice::SetPitch(float pitch) {
  // std::clamp hands a NaN straight through, so it has to be caught first.
  if (std::isnan(pitch)) return;
  state_->pitch = std::clamp(pitch, 0.0f, kMaxPitch);
  Backend::Get().ApplyPitch(*state_);
}
float AudioVoice::pitch() const { return state_->pitch; }

void AudioVoice::SetVolume(float volume) {
  if (std::isnan(volume)) return;
  state_->volume = std::clamp(volume, 0.0f, 1.0f);
  Backend::Get().ApplyGain(*state_);
}
float AudioVoice::volume() const { return state_->volume; }

void AudioVoice::SetSpatial(bool spatial) {
  state_->spatial = spatial;
  Backend::Get().ApplySpatial(*state_);
}
bool AudioVoice::spatial() const { return state_->spatial; }

void AudioVoice::SetPosition(const Vector3& position) {
  state_->position = position;
  Backend::Get().ApplyPosition(*state_);
}
const Vector3& AudioVoice::position() const { return state_->position; }

void AudioVoice::SetDistances(float minDistance, float maxDistance) {
  if (std::isnan(minDistance) || std::isnan(maxDistance)) return;
  // The minimum is settled first because the maximum is raised to it: (0, -5) becomes 0.01 and
  // 0.01.
  state_->minDistance = std::max(minDistance, 0.01f);
  state_->maxDistance = std::max(maxDistance, state_->minDistance);
  Backend::Get().ApplySpatial(*state_);
}
float AudioVoice::minDistance() const { return state_->minDistance; }
float AudioVoice::maxDistance() const { return state_->maxDistance; }

void AudioVoice::SetGroup(AudioGroup group) {
  state_->group = group;
  Backend::Get().ApplyGain(*state_);
}
AudioGroup AudioVoice::group() const { return state_->group; }

void AudioVoice::Play() { Backend::Get().Play(*state_); }
void AudioVoice::Stop() { Backend::Get().Stop(*state_); }
bool AudioVoice::isPlaying() const { return Backend::Get().IsPlaying(*state_); }

float AudioVoice::effectiveGain() const {
  return Backend::SourceGain(*state_) * Backend::Get().listenerVolume();
}

bool AudioVoice::hasOutput() const { return state_->source != 0; }

}  // namespace tb
