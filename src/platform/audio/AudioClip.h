#pragma once
// A sound clip: mono PCM samples at one sample rate, shared and immutable once made. Voices
// hold clips by shared pointer; a clip never points back at what plays it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class AudioClip {
 public:
  // Sample rates a clip may have [Limit: kMinSampleRate..kMaxSampleRate]; the synthesizers make
  // 44.1 kHz clips.
  static constexpr int kMinSampleRate = 8000;
  static constexpr int kMaxSampleRate = 192000;
  static constexpr int kDefaultSampleRate = 44100;

  // Samples are floats in -1..1 (values outside are clamped when played or written as 16 bit).
  // Returns null, with an error naming the clip, for a sample rate out of range; an empty clip
  // is allowed (it plays as silence of length 0).
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                      int sampleRate = kDefaultSampleRate);
  // 16-bit PCM, full scale 32768.
  static std::shared_ptr<const AudioClip> FromPcm16(std::string name, std::span<const int16_t> samples,
                                                    int sampleRate = kDefaultSampleRate);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  std::size_t sampleCount() const { return samples_.size(); }
  // Seconds.
  float length() const { return float(double(samples_.size()) / sampleRate_); }
  std::span<const float> samples() const { return samples_; }
  // The samples as 16-bit PCM (rounded, clamped to the 16-bit range).
  std::vector<int16_t> ToPcm16() const;

 private:
  struct Key {};

 public:
  AudioClip(Key, std::string name, std::vector<float> samples, int sampleRate);

 private:
  std::string name_;
  std::vector<float> samples_;
  int sampleRate_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace tb
