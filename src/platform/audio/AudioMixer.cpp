/*
 * Stores one decibel level per group and turns it into the linear gain that voices are scaled by.
 * Parameters and groups are found by comparing names over kGroups. A changed level reaches voices
 * that already have a source only through the backend's RefreshGains, so SetFloat and Reset both
 * end with it.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/object/SessionStatics.h"

namespace tb {
namespace {
constexpr AudioGroup kGroups[] = {AudioGroup::Master, AudioGroup::SE, AudioGroup::BGM};
// The levels a session's options set go with it.
const bool kLevelsReset = AddSessionStaticReset([] { AudioMixer::Main().Reset(); });
}  // namespace

AudioMixer& AudioMixer::Main() {
  static AudioMixer* mixer = new AudioMixer();  // never destroyed: voices may outlive statics
  return *mixer;
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
  // Has to come before the clamp, which would let NaN through into the stored level. Infinities
  // are fine: they clamp to an end of the range.
  if (std::isnan(decibels)) return false;
  for (AudioGroup g : kGroups) {
    if (name == ParameterName(g)) {
      levels_[int(g)] = std::clamp(decibels, kSilentDb, kMaxDb);
      audio_internal::Backend::Get().RefreshGains();
      return true;
    }
  }
  return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& outDecibels) const {
  for (AudioGroup g : kGroups) {
    if (name == ParameterName(g)) {
      outDecibels = levels_[int(g)];
      return true;
    }
  }
  return false;
}

float AudioMixer::gain(AudioGroup group) const {
  float g = DecibelsToGain(levels_[int(AudioGroup::Master)]);
  // Master is skipped here, or its gain would count twice. With Master and SE both at -20 dB, SE
  // gets 0.1 * 0.1 = 0.01 and Master 0.1.
  if (group != AudioGroup::Master) g *= DecibelsToGain(levels_[int(group)]);
  return g;
}

void AudioMixer::Reset() {
  for (float& l : levels_) l = 0;
  audio_internal::Backend::Get().RefreshGains();
}

float AudioMixer::DecibelsToGain(float decibels) {
  // The cut-off makes silence exact: the formula alone would still give 0.0001 at -80 dB.
  if (!(decibels > kSilentDb)) return 0.0f;  // NaN counts as silence too
  return std::pow(10.0f, decibels / 20.0f);
}

bool AudioMixer::ParseGroup(std::string_view name, AudioGroup& outGroup) {
  if (name.empty()) {
    outGroup = AudioGroup::Master;
    return true;
  }
  for (AudioGroup g : kGroups) {
    if (name == GroupName(g)) {
      outGroup = g;
      return true;
    }
  }
  return false;
}

std::string_view AudioMixer::GroupName(AudioGroup group) {
  switch (group) {
    case AudioGroup::Master: return "Master";
    case AudioGroup::SE: return "SE";
    case AudioGroup::BGM: return "BGM";
  }
  // Reached only by a value outside the enumerators, such as one cast from an int.
  return "Master";
}

std::string_view AudioMixer::ParameterName(AudioGroup group) {
  switch (group) {
    case AudioGroup::Master: return "Master_Volume";
    case AudioGroup::SE: return "SE_Volume";
    case AudioGroup::BGM: return "BGM_Volume";
  }
  return "Master_Volume";
}

}  // namespace tb
