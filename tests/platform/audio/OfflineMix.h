#pragma once
// Helpers for audio tests: a steady test tone and the level of the offline device's mix.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"

namespace tb::test {

constexpr int kMixRate = 44100;

// Power of one frequency over a stretch of samples (Goertzel), normalised by its length.
inline float ToneStrength(std::span<const float> s, float hz, int sampleRate) {
  const double w = 2 * 3.14159265358979 * hz / sampleRate;
  const double c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float x : s) {
    double s0 = x + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return float(std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / double(s.size()));
}

// A 441 Hz sine of whole cycles, so it loops without a click.
inline AudioClipPtr Tone(std::size_t samples = 4400, float amplitude = 0.25f) {
  std::vector<float> s(samples);
  for (std::size_t i = 0; i < samples; ++i) s[i] = amplitude * std::sin(6.2831853f * float(i % 100) / 100.0f);
  return AudioClip::FromSamples("tone", s, kMixRate);
}

struct Levels {
  float left = 0, right = 0;
  float total() const { return std::sqrt(left * left + right * right); }
};

// Renders frames of the offline mix after letting gain changes settle (OpenAL's gain fade, then
// the master limiter's look-ahead delay); RMS per channel.
inline Levels Measure(std::size_t frames = 8192) {
  std::vector<float> settle(2 * 4096);
  AudioDevice::Render(settle);
  std::vector<float> out(2 * frames);
  EXPECT_TRUE(AudioDevice::Render(out)) << "needs an offline device";
  double l = 0, r = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    l += double(out[2 * i]) * out[2 * i];
    r += double(out[2 * i + 1]) * out[2 * i + 1];
  }
  return {float(std::sqrt(l / frames)), float(std::sqrt(r / frames))};
}

// Mixer levels, listener volume and pose back to their defaults.
inline void ResetAudioState() {
  AudioMixer::Main().Reset();
  AudioDevice::SetListenerVolume(1);
  AudioDevice::SetListenerPose(Vector3(0), kIdentity);
}

}  // namespace tb::test
