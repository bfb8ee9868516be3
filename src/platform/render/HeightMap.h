#pragma once
// A grid of heights in metres: `columns` samples along x, `rows` along z, `spacing` metres
// apart, sample (x, z) at local position (x * spacing, height, z * spacing). Row-major: the
// height of sample (x, z) is heights[z * columns + x].
#include "platform/math/Types.h"

#include <vector>

namespace tb {

struct HeightMap {
  int columns = 0;
  int rows = 0;
  float spacing = 1;
  std::vector<float> heights;

  HeightMap() = default;
  HeightMap(int columns_, int rows_, float spacing_, float fill = 0)
      : columns(columns_), rows(rows_), spacing(spacing_), heights(size_t(columns_) * rows_, fill) {}

  bool valid() const { return columns >= 2 && rows >= 2 && spacing > 0 && heights.size() == size_t(columns) * rows; }
  float At(int x, int z) const;  // clamped to the grid
  float& At(int x, int z) { return heights[size_t(z) * columns + x]; }
  // Bilinear height at a local position in metres (clamped to the grid's edge).
  float SampleHeight(float localX, float localZ) const;
  // Unit surface normal at sample (x, z) from central differences.
  Vector3 Normal(int x, int z) const;
  Vector3 size() const { return {(columns - 1) * spacing, 0, (rows - 1) * spacing}; }
};

}  // namespace tb
