#pragma once
// The process-wide audio mixer: group Master with the children SE (sound effects) and BGM
// (music). Each group has one volume level in decibels, exposed as a named parameter
// ("Master_Volume", "SE_Volume", "BGM_Volume"). Levels live only while the process runs; each
// game session starts them at 0 dB.
#include <string_view>

namespace tb {

enum class AudioGroup { Master = 0, SE = 1, BGM = 2 };

class AudioMixer {
 public:
  // Levels are clamped to kSilentDb..kMaxDb; kSilentDb and below is silence (gain exactly 0).
  static constexpr float kSilentDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;

  // The mixer every voice is routed through. Main thread only.
  static AudioMixer& Main();

  // Sets an exposed parameter to a level in decibels; false (nothing changes) for an unknown
  // name or a level that is not a number. Takes effect on every playing voice at once.
  bool SetFloat(std::string_view name, float decibels);
  // Reads an exposed parameter's level in decibels; false (outDecibels untouched) for an
  // unknown name.
  bool GetFloat(std::string_view name, float& outDecibels) const;

  // The group's own level, decibels.
  float level(AudioGroup group) const { return levels_[int(group)]; }
  // Linear gain of a group including its parents: SE and BGM are multiplied by Master.
  float gain(AudioGroup group) const;
  // Every level back to 0 dB.
  void Reset();

  // 10^(dB/20), and exactly 0 at kSilentDb or below.
  static float DecibelsToGain(float decibels);
  // "Master", "SE", "BGM"; an empty name means Master. False for anything else.
  static bool ParseGroup(std::string_view name, AudioGroup& outGroup);
  static std::string_view GroupName(AudioGroup group);
  // The exposed parameter of a group ("Master_Volume", ...).
  static std::string_view ParameterName(AudioGroup group);

  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

 private:
  AudioMixer() = default;
  float levels_[3] = {0, 0, 0};
};

}  // namespace tb
