#include "platform/audio/SynthDsp.h"

#include <array>

namespace tb::synth {
namespace {
constexpr int kTableBits = 13;
constexpr int kTableSize = 1 << kTableBits;

const std::array<float, kTableSize + 1>& SineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i) t[i] = float(std::sin(2.0 * 3.14159265358979323846 * i / kTableSize));
    return t;
  }();
  return table;
}
}  // namespace

float SinCycles(double phase) {
  const auto& table = SineTable();
  double wrapped = phase - std::floor(phase);
  double pos = wrapped * kTableSize;
  int i = int(pos);
  if (i >= kTableSize) i = kTableSize - 1;
  float frac = float(pos - i);
  return table[i] + (table[i + 1] - table[i]) * frac;
}

void LowPassCircular(std::span<float> io, float cutoffHz, float sampleRate) {
  if (io.empty()) return;
  OnePole f;
  f.SetCutoff(cutoffHz, sampleRate);
  for (float x : io) f.Process(x);
  for (float& x : io) x = f.Process(x);
}

void AddCircular(std::span<float> dst, std::size_t offset, std::span<const float> src) {
  if (dst.empty()) return;
  std::size_t n = dst.size();
  std::size_t i = offset % n;
  for (float s : src) {
    dst[i] += s;
    if (++i == n) i = 0;
  }
}

void NormalizePeak(std::span<float> io, float peak) {
  float m = 0;
  for (float x : io) m = std::max(m, std::fabs(x));
  if (m <= 0) return;
  float k = peak / m;
  for (float& x : io) x *= k;
}

void FadeEdges(std::span<float> io, std::size_t fadeIn, std::size_t fadeOut) {
  std::size_t n = io.size();
  fadeIn = std::min(fadeIn, n);
  fadeOut = std::min(fadeOut, n);
  for (std::size_t i = 0; i < fadeIn; ++i) io[i] *= float(i) / float(fadeIn);
  for (std::size_t i = 0; i < fadeOut; ++i) io[n - 1 - i] *= float(i) / float(fadeOut);
}

}  // namespace tb::synth
