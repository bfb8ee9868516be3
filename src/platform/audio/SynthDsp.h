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

inline constexpr int kSineTableBits = 13;
inline constexpr int kSineTableSize = 1 << kSineTableBits;
// The table SinCycles reads: sin(2*pi*i / kSineTableSize) for i = 0..kSineTableSize (the last
// entry repeats the first). Built on first use; fetch it once before a loop.
const float* SineTable();

// A phase in fixed point, 2^32 to the cycle: it wraps by itself, and its top bits index a
// table without a floor. Steps are cycles a sample converted with StepOf.
struct Phase {
  uint32_t value = 0;
  static uint32_t StepOf(double cycles) { return uint32_t(int64_t(cycles * 4294967296.0 + 0.5)); }
  static Phase Of(double cycles) { return {StepOf(cycles - std::floor(cycles))}; }
  uint32_t Advance(uint32_t step) { return value += step; }
};

// One cycle of a periodic waveform as 2^kBits straight pieces, read at a Phase: the top kBits
// of the phase pick the piece, the others say how far along it. Each piece keeps its start value
// and its rise per unit of those low bits, so a read is one multiply-add.
template <int kBits> class CycleTable {
 public:
  static constexpr int kSize = 1 << kBits;
  // From kSize + 1 values over the cycle, the last repeating the first.
  void Assign(std::span<const float> values) {
    pieces_.resize(kSize);
    for (int i = 0; i < kSize; ++i) pieces_[i] = {values[i], (values[i + 1] - values[i]) * kPerLowBit};
  }
  float At(uint32_t phase) const {
    const Piece& p = pieces_[phase >> kLowBits];
    return p.start + p.rise * float(phase & ((1u << kLowBits) - 1));
  }

 private:
  static constexpr int kLowBits = 32 - kBits;
  static constexpr float kPerLowBit = 1.0f / float(1u << kLowBits);  // a power of two: scaling is exact
  struct Piece {
    float start, rise;
  };
  std::vector<Piece> pieces_;
};

// sin(2*pi*phase) as the pieces of the SineTable (SinCycles at a fixed-point phase).
const CycleTable<kSineTableBits>& SineCycle();

// exp(-(t - t0) / tau) at t = i / sampleRate for i = 0, 1, 2, ..., one value per Next() call:
// one multiplication a sample, recomputed exactly every kBlock samples so that rounding cannot
// build up (the values stay within 1e-5 of exp, relative). tau in seconds (> 0).
class Decay {
 public:
  static constexpr int kBlock = 64;
  Decay(float tau, float sampleRate, float t0 = 0)
      : tau_(tau), sampleRate_(sampleRate), t0_(t0), step_(float(std::exp(-1.0 / (double(tau) * sampleRate)))) {}
  float Next() {
    if (left_ == 0) Recompute();
    const float v = value_;
    value_ *= step_;
    --left_;
    return v;
  }

 private:
  void Recompute() {
    value_ = float(std::exp(-(double(next_) / sampleRate_ - t0_) / tau_));
    next_ += kBlock;
    left_ = kBlock;
  }
  double tau_, sampleRate_, t0_;
  float step_;
  float value_ = 0;
  std::size_t next_ = 0;  // sample index of the next exact recomputation
  int left_ = 0;          // samples until it
};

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

// Adds src * gain into dst starting at offset, wrapping around the end of dst (for loops).
void AddCircular(std::span<float> dst, std::size_t offset, std::span<const float> src, float gain = 1);

// Smooth saturation that leaves small values almost untouched: tanh(x), to within 2e-7, from a
// table of cubic pieces (several times cheaper than tanhf).
float SoftClip(float x);
// SoftClip on every sample; returns the largest magnitude of the results.
float SoftClip(std::span<float> io);

// Scales so the largest magnitude equals peak (nothing for an all-zero buffer).
void NormalizePeak(std::span<float> io, float peak);

// Linear fade-in over the first n samples and fade-out over the last m samples.
void FadeEdges(std::span<float> io, std::size_t fadeInSamples, std::size_t fadeOutSamples);

inline std::size_t SamplesFor(float seconds, int sampleRate) {
  return std::size_t(std::lround(double(seconds) * sampleRate));
}

}  // namespace tb::synth
