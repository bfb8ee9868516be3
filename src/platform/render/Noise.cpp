#include "platform/render/Noise.h"

#include <cmath>

namespace tb {

float LatticeHash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

namespace {
// floor for the lattice: exact for |v| below 2^31, without a libm call per sample.
int FloorToInt(float v) {
  const int i = static_cast<int>(v);
  return v < static_cast<float>(i) ? i - 1 : i;
}
// The lattice cell [i, i + 1] of v, wrapped into 0..period-1 when period > 0 (one modulo, not
// one per corner: textures call this millions of times as they are made).
void Cell(int i, int period, int& lo, int& hi) {
  if (period <= 0) {
    lo = i;
    hi = i + 1;
    return;
  }
  lo = i % period;
  if (lo < 0) lo += period;
  hi = lo + 1 == period ? 0 : lo + 1;
}
}  // namespace

float ValueNoise(float x, float y, uint32_t seed, int period) {
  const int ix = FloorToInt(x), iy = FloorToInt(y);
  int x0, x1, y0, y1;
  Cell(ix, period, x0, x1);
  Cell(iy, period, y0, y1);
  const float tx = x - static_cast<float>(ix), ty = y - static_cast<float>(iy);
  // Quintic fade: continuous first and second derivatives, no grid artefacts in shading.
  const float sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  const float sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  const float a = LatticeHash(x0, y0, seed), b = LatticeHash(x1, y0, seed);
  const float c = LatticeHash(x0, y1, seed), d = LatticeHash(x1, y1, seed);
  const float ab = a + (b - a) * sx, cd = c + (d - c) * sx;
  return ab + (cd - ab) * sy;
}

float FractalNoise(float x, float y, int octaves, uint32_t seed, float gain, int period) {
  float sum = 0, weight = 1, total = 0, freq = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += ValueNoise(x * freq, y * freq, seed + static_cast<uint32_t>(i) * 101u,
                      period > 0 ? period * static_cast<int>(freq) : 0) *
           weight;
    total += weight;
    weight *= gain;
    freq *= 2;
  }
  return total > 0 ? sum / total : 0.0f;
}

}  // namespace tb
