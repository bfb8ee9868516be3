/*
 * Value noise on an integer lattice: the corners of a cell are hashed to fixed pseudo-random
 * values and a sample blends the four around it. FractalNoise sums octaves of ValueNoise for one
 * point, while FractalNoiseGrid makes the same sum for a whole grid from a lattice hashed once per
 * octave. The two paths repeat the octave seeds, periods and blend, so a change to one must be
 * made in the other or their values part. Nothing is kept between calls.
 */
#include "platform/render/Noise.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace tb {

float LatticeHash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps, so negative coordinates and overflowing products are well defined
  // and hash alike everywhere.
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  // 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1 is never
  // reached.
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

namespace {
// floor for the lattice: exact for |v| below 2^31, without a libm call per sample.
int FloorToInt(float v) {
  // The cast truncates towards zero: -1.25 gives -1, which the comparison lowers to -2, while -2.0
  // stays -2.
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
  // The remainder keeps the sign of i: with period 4, i = -1 gives -1, which becomes 3, and its
  // upper neighbour wraps to 0.
  if (lo < 0) lo += period;
  hi = lo + 1 == period ? 0 : lo + 1;
}
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The lattice cells and fades of one axis of samples at one octave.
struct AxisCells {
  std::vector<int> lo, hi;
  std::vector<float> fade;
  AxisCells(std::span<const float> v, float freq, int period) : lo(v.size()), hi(v.size()), fade(v.size()) {
    for (size_t i = 0; i < v.size(); ++i) {
      const float s = v[i] * freq;
      const int cell = FloorToInt(s);
      Cell(cell, period, lo[i], hi[i]);
      fade[i] = Fade(s - static_cast<float>(cell));
    }
  }
};
}  // namespace

float ValueNoise(float x, float y, uint32_t seed, int period) {
  const int ix = FloorToInt(x), iy = FloorToInt(y);
  int x0, x1, y0, y1;
  Cell(ix, period, x0, x1);
  Cell(iy, period, y0, y1);
  const float tx = x - static_cast<float>(ix), ty = y - static_cast<float>(iy);
  // Quintic fade: continuous first and second derivatives, no grid artefacts in shading.
  const float sx = Fade(tx);
  const float sy = Fade(ty);
  const float a = LatticeHash(x0, y0, seed), b = LatticeHash(x1, y0, seed);
  const float c = LatticeHash(x0, y1, seed), d = LatticeHash(x1, y1, seed);
  const float ab = a + (b - a) * sx, cd = c + (d - c) * sx;
  return ab + (cd - ab) * sy;
}

float FractalNoise(float x, float y, int octaves, uint32_t seed, float gain, int period) {
  float sum = 0, weight = 1, total = 0, freq = 1;
  for (int i = 0; i < octaves; ++i) {
    // The period grows with the frequency so that each octave repeats over the same stretch of x:
    // period 4 is 8 cells at freq 2. The seed step gives each octave its own lattice.
    sum += ValueNoise(x * freq, y * freq, seed + static_cast<uint32_t>(i) * 101u,
                      period > 0 ? period * static_cast<int>(freq) : 0) *
           weight;
    total += weight;
    weight *= gain;
    freq *= 2;
  }
  // Without octaves total is 0, and the result is 0 instead of a division by zero.
  return total > 0 ? sum / total : 0.0f;
}

void FractalNoiseGrid(std::span<const float> xs, std::span<const float> ys, int octaves, uint32_t seed, float gain,
                      int period, std::span<float> out) {
  assert(period > 0 && out.size() == xs.size() * ys.size());
  std::fill(out.begin(), out.end(), 0.0f);
  float weight = 1, total = 0, freq = 1;
  std::vector<float> lattice;
  for (int o = 0; o < octaves; ++o) {
    const int cells = period * static_cast<int>(freq);
    const uint32_t octaveSeed = seed + static_cast<uint32_t>(o) * 101u;
    // The table quadruples per octave: period 4 needs 16 values, then 64, then 256. Cell wraps its
    // indices into 0..cells-1, so the row lookups stay inside it.
    lattice.resize(size_t(cells) * size_t(cells));
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x) lattice[size_t(y) * size_t(cells) + size_t(x)] = LatticeHash(x, y, octaveSeed);
    const AxisCells cx(xs, freq, cells), cy(ys, freq, cells);
    for (size_t j = 0; j < ys.size(); ++j) {
      const float* row0 = &lattice[size_t(cy.lo[j]) * size_t(cells)];
      const float* row1 = &lattice[size_t(cy.hi[j]) * size_t(cells)];
      const float sy = cy.fade[j];
      float* dst = &out[j * xs.size()];
      for (size_t i = 0; i < xs.size(); ++i) {
        const float sx = cx.fade[i];
        const float a = row0[cx.lo[i]], b = row0[cx.hi[i]];
        const float c = row1[cx.lo[i]], d = row1[cx.hi[i]];
        const float ab = a + (b - a) * sx, cd = c + (d - c) * sx;
        dst[i] += (ab + (cd - ab) * sy) * weight;
      }
    }
    total += weight;
    weight *= gain;
    freq *= 2;
  }
  if (total > 0)
    for (float& v : out) v /= total;
}

}  // namespace tb
