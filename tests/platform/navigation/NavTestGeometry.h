#pragma once
// Small triangle soups for navigation tests: flat planes (optionally with a square hole) and
// closed boxes, wound the engine's way (front faces clockwise seen from outside).
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/math/Types.h"

namespace tb::navtest {

struct Soup {
  std::vector<Vector3> vertices;
  std::vector<int> indices;

  // Quad a-b-c-d (in order around it) facing along outward.
  void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward) {
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0) std::swap(b, d);
    const int base = int(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // Horizontal plane at height y from (x0, z0) to (x1, z1) in cells of `cell` metres, facing
  // up; cells whose centre lies inside the hole rectangle are left out.
  void Plane(float x0, float z0, float x1, float z1, float y, float cell, float holeX0 = 0,
             float holeZ0 = 0, float holeX1 = 0, float holeZ1 = 0) {
    const int nx = int(std::round((x1 - x0) / cell));
    const int nz = int(std::round((z1 - z0) / cell));
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < nz; ++j) {
        const float ax = x0 + float(i) * cell, az = z0 + float(j) * cell;
        const float cx = ax + 0.5f * cell, cz = az + 0.5f * cell;
        if (cx > holeX0 && cx < holeX1 && cz > holeZ0 && cz < holeZ1) continue;
        Quad({ax, y, az}, {ax, y, az + cell}, {ax + cell, y, az + cell}, {ax + cell, y, az},
             {0, 1, 0});
      }
    }
  }

  void Box(Vector3 center, Vector3 half) {
    const Vector3 lo = center - half, hi = center + half;
    Quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {0, 1, 0});
    Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
    Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1});
    Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1});
    Quad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0});
    Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
  }

  // The same triangles wound the other way round.
  Soup Flipped() const {
    Soup s = *this;
    for (std::size_t t = 0; t + 2 < s.indices.size(); t += 3) std::swap(s.indices[t + 1], s.indices[t + 2]);
    return s;
  }
};

// Smallest flat (xz) distance from segment a-b to the rectangle [x0, x1] x [z0, z1]; 0 when
// the segment enters it.
inline float SegmentDistanceToRect(Vector3 a, Vector3 b, float x0, float z0, float x1, float z1) {
  constexpr int kSteps = 400;
  float best = 1e30f;
  for (int i = 0; i <= kSteps; ++i) {
    const Vector3 p = a + (b - a) * (float(i) / kSteps);
    const float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
    const float dz = std::max({z0 - p.z, 0.0f, p.z - z1});
    best = std::min(best, std::sqrt(dx * dx + dz * dz));
  }
  return best;
}

inline float Flat(Vector3 a, Vector3 b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

}  // namespace tb::navtest
