// Value noise is the same function however it is computed: the lattice cell and its wrapping
// against floor and a modulo per corner, over negative and positive coordinates, cell edges and
// tiling periods; tiling noise repeats after its period.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/Noise.h"

namespace tb {
namespace {

// The noise as first written: floor, and each corner wrapped on its own.
float ReferenceValueNoise(float x, float y, uint32_t seed, int period) {
  const float fx = std::floor(x), fy = std::floor(y);
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  int x1 = x0 + 1, y1 = y0 + 1;
  if (period > 0) {
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    x0 = wrap(x0), x1 = wrap(x1), y0 = wrap(y0), y1 = wrap(y1);
  }
  const float tx = x - fx, ty = y - fy;
  const float sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  const float sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  const float a = LatticeHash(x0, y0, seed), b = LatticeHash(x1, y0, seed);
  const float c = LatticeHash(x0, y1, seed), d = LatticeHash(x1, y1, seed);
  const float ab = a + (b - a) * sx, cd = c + (d - c) * sx;
  return ab + (cd - ab) * sy;
}

TEST(Noise, ValueNoiseIsTheReferenceEverywhereAndTiles) {
  const float coordinates[] = {-1000.25f, -17.0f, -3.5f, -1.0f, -0.999f, -0.0f, 0.0f, 0.001f, 0.5f,
                               0.999f,    1.0f,   2.75f, 7.0f, 7.999f,   63.5f, 1e5f};
  for (int period : {0, 1, 3, 8}) {
    for (float x : coordinates)
      for (float y : coordinates) {
        SCOPED_TRACE(testing::Message() << "at " << x << ", " << y << ", period " << period);
        EXPECT_EQ(ValueNoise(x, y, 7, period), ReferenceValueNoise(x, y, 7, period));
      }
    if (period > 0) {
      for (float x : {0.25f, 2.5f, -1.75f})
        EXPECT_EQ(ValueNoise(x + float(period), 1.25f, 3, period), ValueNoise(x, 1.25f, 3, period))
            << "tiles after " << period << " cells at " << x;
    }
  }
}

TEST(Noise, GridIsFractalNoiseAtEverySample) {
  // Columns over cell edges, negative and far coordinates and a repeated sample (blocky textures);
  // rows a texture's even steps.
  const std::vector<float> xs = {-9.5f, -1.0f, -0.25f, 0.0f, 0.0f, 0.126f, 0.999f, 1.0f, 3.5f, 4.0f, 17.75f, 1e4f};
  std::vector<float> ys;
  for (int j = 0; j < 40; ++j) ys.push_back(float(j) * (4.0f / 40.0f));
  struct Case {
    int octaves;
    uint32_t seed;
    float gain;
    int period;
  };
  for (const Case& c : {Case{1, 3, 0.5f, 1}, Case{2, 34, 0.45f, 4}, Case{4, 65, 0.45f, 4}, Case{5, 7, 0.55f, 3},
                        Case{0, 1, 0.5f, 2}}) {
    std::vector<float> grid(xs.size() * ys.size());
    FractalNoiseGrid(xs, ys, c.octaves, c.seed, c.gain, c.period, grid);
    for (size_t j = 0; j < ys.size(); ++j)
      for (size_t i = 0; i < xs.size(); ++i)
        ASSERT_EQ(grid[j * xs.size() + i], FractalNoise(xs[i], ys[j], c.octaves, c.seed, c.gain, c.period))
            << "at " << xs[i] << ", " << ys[j] << ": " << c.octaves << " octaves, period " << c.period;
  }
}

}  // namespace
}  // namespace tb
