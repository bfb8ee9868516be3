/*
 * These are the sample-level tools the synthesizers build on: table sines, a filter and an adder
 * for looping buffers, saturation, peak scaling and edge fades. The sine and tanh tables are built
 * on the first call that needs them and reused afterwards. SineCycle takes its values from
 * SineTable, so both describe the same curve. The functions that take a buffer change it in place
 * and keep no state between calls.
 */
#include "platform/audio/SynthDsp.h"

#include <array>

namespace tb::synth {

const float* SineTable() {
  static const std::array<float, kSineTableSize + 1> table = [] {
    std::array<float, kSineTableSize + 1> t{};
    for (int i = 0; i <= kSineTableSize; ++i) t[i] = float(std::sin(2.0 * 3.14159265358979323846 * i / kSineTableSize));
    return t;
  }();
  return table.data();
}

const CycleTable<kSineTableBits>& SineCycle() {
  static const CycleTable<kSineTableBits> cycle = [] {
    CycleTable<kSineTableBits> c;
    c.Assign(std::span<const float>(SineTable(), kSineTableSize + 1));
    return c;
  }();
  return cycle;
}

float SinCycles(double phase) {
  const float* table = SineTable();
  // Floor rather than truncation, so negative phases wrap upwards: -0.25 becomes 0.75, entry 6144.
  double wrapped = phase - std::floor(phase);
  double pos = wrapped * kSineTableSize;
  int i = int(pos);
  // A tiny negative phase such as -1e-20 wraps to exactly 1 in double, giving i = 8192. Reading
  // from piece 8191 with frac = 1 then yields the last entry without running past the table.
  if (i >= kSineTableSize) i = kSineTableSize - 1;
  float frac = float(pos - i);
  return table[i] + (table[i + 1] - table[i]) * frac;
}

void LowPassCircular(std::span<float> io, float cutoffHz, float sampleRate) {
  if (io.empty()) return;
  OnePole f;
  f.SetCutoff(cutoffHz, sampleRate);
  // The results of this pass are dropped, since the second pass needs the unfiltered input again.
  for (float x : io) f.Process(x);
  for (float& x : io) x = f.Process(x);
}

void AddCircular(std::span<float> dst, std::size_t offset, std::span<const float> src, float gain) {
  if (dst.empty()) return;
  const std::size_t n = dst.size();
  std::size_t at = offset % n;
  // In runs that do not cross the end of dst, four samples a step.
  while (!src.empty()) {
    // With n = 10, offset 8 and five source samples, the runs are 2 samples at 8 and then 3 at 0.
    // A source longer than dst wraps repeatedly and overlaps itself.
    const std::size_t run = std::min(src.size(), n - at);
    float* out = dst.data() + at;
    const float* in = src.data();
    std::size_t i = 0;
    for (; i + 4 <= run; i += 4) {
      out[i] += in[i] * gain;
      out[i + 1] += in[i + 1] * gain;
      out[i + 2] += in[i + 2] * gain;
      out[i + 3] += in[i + 3] * gain;
    }
    for (; i < run; ++i) out[i] += in[i] * gain;
    src = src.subspan(run);
    at = 0;
  }
}

namespace {
// tanh on [0, kTanhEnd) as cubic Hermite pieces 1 / kTanhPerUnit wide, through tanh and its
// slope 1 - tanh^2 at both ends; coefficients of u^0..u^3, u in [0, 1) across a piece. From
// kTanhEnd = 9 on, tanh rounds to 1 in float.
constexpr int kTanhPerUnit = 32;
constexpr int kTanhEnd = 9;
constexpr int kTanhPieces = kTanhEnd * kTanhPerUnit;

const std::array<std::array<float, 4>, kTanhPieces>& TanhPieces() {
  static const auto pieces = [] {
    std::array<std::array<float, 4>, kTanhPieces> p{};
    const double h = 1.0 / kTanhPerUnit;
    for (int j = 0; j < kTanhPieces; ++j) {
      const double y0 = std::tanh(j * h), y1 = std::tanh((j + 1) * h);
      // Slopes are scaled by h because u runs over 0..1 while a piece is only h wide.
      const double d0 = h * (1 - y0 * y0), d1 = h * (1 - y1 * y1);
      p[j] = {float(y0), float(d0), float(3 * (y1 - y0) - 2 * d0 - d1), float(2 * (y0 - y1) + d0 + d1)};
    }
    return p;
  }();
  return pieces;
}

// tanh(|x|) (the magnitude of the result); NaN for NaN.
float SoftClipMagnitude(const std::array<std::array<float, 4>, kTanhPieces>& pieces, float a) {
  // Written as a negation so that NaN takes this branch too and never becomes an index.
  if (!(a < float(kTanhEnd))) return std::isnan(a) ? a : 1.0f;
  const float pos = a * kTanhPerUnit;
  const int j = int(pos);
  const float u = pos - float(j);
  const auto& c = pieces[j];
  return ((c[3] * u + c[2]) * u + c[1]) * u + c[0];
}
}  // namespace

float SoftClip(float x) { return std::copysign(SoftClipMagnitude(TanhPieces(), std::fabs(x)), x); }

float SoftClip(std::span<float> io) {
  const auto& pieces = TanhPieces();
  float loudest = 0;
  for (float& x : io) {
    const float m = SoftClipMagnitude(pieces, std::fabs(x));
    loudest = std::max(loudest, m);
    x = std::copysign(m, x);
  }
  return loudest;
}

void NormalizePeak(std::span<float> io, float peak) {
  float m = 0;
  for (float x : io) m = std::max(m, std::fabs(x));
  // A silent or empty buffer would otherwise divide by zero.
  if (m <= 0) return;
  float k = peak / m;
  for (float& x : io) x *= k;
}

void FadeEdges(std::span<float> io, std::size_t fadeIn, std::size_t fadeOut) {
  std::size_t n = io.size();
  fadeIn = std::min(fadeIn, n);
  fadeOut = std::min(fadeOut, n);
  // A fade-in of 4 gives gains 0, 0.25, 0.5 and 0.75. Fades that overlap multiply.
  for (std::size_t i = 0; i < fadeIn; ++i) io[i] *= float(i) / float(fadeIn);
  for (std::size_t i = 0; i < fadeOut; ++i) io[n - 1 - i] *= float(i) / float(fadeOut);
}

}  // namespace tb::synth
