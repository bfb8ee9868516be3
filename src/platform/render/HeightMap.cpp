/*
 * Reads heights and slopes from the grid; every read here goes through the clamping At, so
 * positions outside it take the edge values.
 */
#include "platform/render/HeightMap.h"

#include <algorithm>
#include <cmath>

namespace tb {

float HeightMap::At(int x, int z) const {
  x = std::clamp(x, 0, columns - 1);
  z = std::clamp(z, 0, rows - 1);
  return heights[size_t(z) * columns + x];
}

float HeightMap::SampleHeight(float lx, float lz) const {
  const float gx = std::clamp(lx / spacing, 0.0f, float(columns - 1));
  const float gz = std::clamp(lz / spacing, 0.0f, float(rows - 1));
  // Stopping the cell one short of the last sample keeps x0 + 1 in the grid: with 5 columns, gx =
  // 4 gives x0 = 3 and tx = 1.
  const int x0 = std::min(int(gx), columns - 2), z0 = std::min(int(gz), rows - 2);
  const float tx = gx - x0, tz = gz - z0;
  const float a = At(x0, z0), b = At(x0 + 1, z0), c = At(x0, z0 + 1), d = At(x0 + 1, z0 + 1);
  return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
}

Vector3 HeightMap::Normal(int x, int z) const {
  // Divides by the real span: two spacings inside, one at an edge.
  const float dx = (At(x + 1, z) - At(x - 1, z)) / ((std::min(x + 1, columns - 1) - std::max(x - 1, 0)) * spacing);
  const float dz = (At(x, z + 1) - At(x, z - 1)) / ((std::min(z + 1, rows - 1) - std::max(z - 1, 0)) * spacing);
  return glm::normalize(Vector3(-dx, 1.0f, -dz));
}

}  // namespace tb
