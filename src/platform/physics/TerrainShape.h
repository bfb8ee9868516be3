#pragma once
// Bullet's height field (y up, float samples, each cell split from (x + 1, z) to (x, z + 1)) with a
// direct walk over the triangles in a box, for the collision of small shapes: Bullet's own walk
// widens the box by a cell on every side and reads each sample through a virtual call. The walk
// also serves processAllTriangles (boxes and hulls against the ground, sweeps): every triangle
// whose bounds meet the box comes in Bullet's order; triangles wholly above or below it, which
// Bullet's callbacks reject on their bounds, are left out.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace tb::physics_detail {

class TerrainShape : public btHeightfieldTerrainShape {
 public:
  TerrainShape(int columns, int rows, const float* heights, float lowest, float highest)
      : btHeightfieldTerrainShape(columns, rows, heights, lowest, highest, 1, false) {}

  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override {
    ForEachTriangleIn(aabbMin, aabbMax,
                      [callback](btVector3* v, int part, int index) { callback->processTriangle(v, part, index); });
  }

  // Calls fn(vertices, partId, triangleIndex) for each triangle of the cells under the box
  // [lo, hi] (local frame) whose height range meets the box's: the triangles, vertices and order
  // processAllTriangles gives for that box, less those wholly outside it across.
  template <class Fn>
  void ForEachTriangleIn(const btVector3& lo, const btVector3& hi, Fn&& fn) const {
    const btVector3& s = m_localScaling;
    // Cell x spans [x, x + 1] in samples; a cell that only touches the box counts, as in Bullet.
    const int x0 = std::max(0, static_cast<int>(std::ceil(lo.x() / s.x() + m_width / 2)) - 1);
    const int x1 = std::min(m_heightStickWidth - 2, static_cast<int>(std::floor(hi.x() / s.x() + m_width / 2)));
    const int z0 = std::max(0, static_cast<int>(std::ceil(lo.z() / s.z() + m_length / 2)) - 1);
    const int z1 = std::min(m_heightStickLength - 2, static_cast<int>(std::floor(hi.z() / s.z() + m_length / 2)));
    auto vertex = [&](int x, int z) {
      return btVector3(-m_width / btScalar(2.0) + static_cast<btScalar>(x),
                       m_heightfieldDataFloat[z * m_heightStickWidth + x] - m_localOrigin.getY(),
                       -m_length / btScalar(2.0) + static_cast<btScalar>(z)) *
             s;
    };
    auto meets = [&](const btVector3* v) {
      return std::max({v[0].y(), v[1].y(), v[2].y()}) >= lo.y() && std::min({v[0].y(), v[1].y(), v[2].y()}) <= hi.y();
    };
    btVector3 v[3];
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        v[0] = vertex(x, z);
        v[1] = vertex(x, z + 1);
        v[2] = vertex(x + 1, z);
        if (meets(v)) fn(v, 2 * x, z);
        v[0] = v[2];
        v[2] = vertex(x + 1, z + 1);
        if (meets(v)) fn(v, 2 * x + 1, z);
      }
  }
};

}  // namespace tb::physics_detail
