#pragma once
// Building blocks shared by the synthesizers of platform/audio (internal to this folder).
// Everything here is deterministic: the same calls give the same samples on every run.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tb::synth {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.28318530717959f;

// PCG32 (O'Neill): a small generator whose sequence depends only on its seed.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(0) {
    Next();
    state_ += seed + 0x853c49e6748fea9bULL;
    Next();
  }
  uint32_t Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  // Uniform in [0, 1).
  float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
  // Uniform in [lo, hi).
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  // Uniform in [-1, 1).
  float Bipolar() { return Unit() * 2.0f - 1.0f; }

 private:
  uint64_t state_;
};

// sin(2*pi*phase) from a table with linear interpolation; phase in cycles, any real value.
float SinCycles(double phase);

// One-pole low-pass: y += a * (x - y), with a from a cutoff in Hz.
struct OnePole {
  float y = 0;
  float a = 1;
  void SetCutoff(float hz, float sampleRate) {
    a = 1.0f - std::exp(-kTwoPi * std::max(hz, 1.0f) / sampleRate);
  }
  float Process(float x) { return y += a * (x - y); }
};

// Filters a periodic signal of one period in place so that the result is periodic too: the
// filter runs over the period once to settle, then again from that state.
void LowPassCircular(std::span<float> ioPeriod, float cutoffHz, float sampleRate);

// Adds src into dst starting at offset, wrapping around the end of dst (for loops).
void AddCircular(std::span<float> dst, std::size_t offset, std::span<const float> src);

// Smooth saturation that leaves small values almost untouched.
inline float SoftClip(float x) { return std::tanh(x); }

// Scales so the largest magnitude equals peak (nothing for an all-zero buffer).
void NormalizePeak(std::span<float> io, float peak);

// Linear fade-in over the first n samples and fade-out over the last m samples.
void FadeEdges(std::span<float> io, std::size_t fadeInSamples, std::size_t fadeOutSamples);

inline std::size_t SamplesFor(float seconds, int sampleRate) {
  return std::size_t(std::lround(double(seconds) * sampleRate));
}

}  // namespace tb::synth
