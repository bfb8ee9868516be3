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

float ValueNoise(float x, float y, uint32_t seed, int period) {
  const float fx = std::floor(x), fy = std::floor(y);
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  int x1 = x0 + 1, y1 = y0 + 1;
  if (period > 0) {
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
  }
  const float tx = x - fx, ty = y - fy;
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
