/*
 * Holds a clip's mono samples as floats. Both factories end in FromSamples, which checks the rate
 * and cleans the samples; ToPcm16 produces what the backend uploads to OpenAL.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/log/Log.h"

namespace tb {

AudioClip::AudioClip(Key, std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {}

// The backend finds buffers by clip address, so the entry must go before another clip can occupy
// this memory.
AudioClip::~AudioClip() { audio_internal::Backend::Get().ForgetClip(this); }

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int sampleRate) {
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
    log::Error("audio clip '{}': sample rate {} Hz is outside {}..{} Hz", name, sampleRate, kMinSampleRate,
               kMaxSampleRate);
    return nullptr;
  }
  for (float& s : samples) {
    // A NaN would pass through the clamp in ToPcm16 and has no defined rounding.
    if (!std::isfinite(s)) s = 0;
  }
  return std::make_shared<const AudioClip>(Key{}, std::move(name), std::move(samples), sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::FromPcm16(std::string name, std::span<const int16_t> pcm, int sampleRate) {
  std::vector<float> samples(pcm.size());
  for (std::size_t i = 0; i < pcm.size(); ++i) samples[i] = float(pcm[i]) / 32768.0f;
  return FromSamples(std::move(name), std::move(samples), sampleRate);
}

std::vector<int16_t> AudioClip::ToPcm16() const {
  std::vector<int16_t> pcm(samples_.size());
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    float v = std::clamp(samples_[i], -1.0f, 1.0f) * 32768.0f;
    // Full scale 1.0 becomes 32768, one too many for int16_t, and is held to 32767.
    pcm[i] = int16_t(std::clamp(std::lround(v), -32768L, 32767L));
  }
  return pcm;
}

}  // namespace tb
