/*
 * Turns a shape description and a scale into a Bullet collision shape, together with its volume,
 * frame offset and the data it reads from. BuildShape checks the scale, then visits the
 * description to reach the one builder for its kind. Each builder checks its own input before
 * creating anything; on failure it writes err and returns a result whose shape is still null.
 * Triangle and height samples are not copied for Bullet, so the result shares ownership of them.
 */
#include "platform/physics/ShapeFactory.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/physics/Finite.h"
#include "platform/physics/TerrainShape.h"

namespace tb::physics_detail {
namespace {

constexpr float kPi = 3.14159265358979f;
// Bullet keeps a collision margin around convex shapes; a box keeps it inside its extents,
// a hull outside its points, so hulls get a thin one.
constexpr float kBoxMargin = 0.04f;
constexpr float kHullMargin = 0.01f;


BuiltShape Sphere(const SphereShape& s, const Vector3& scale, std::string& err) {
  BuiltShape out;
  // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would otherwise
  // pass.
  if (!Finite(s.radius) || s.radius <= 0) {
    err = fmt::format("sphere radius must be > 0 (got {})", s.radius);
    return out;
  }
  // A sphere cannot stretch into an ellipsoid, so the largest axis wins: radius 0.5 at scale (1,
  // 2, 3) gives 1.5.
  const float r = s.radius * std::max({scale.x, scale.y, scale.z});
  out.shape = std::make_unique<btSphereShape>(r);
  out.volume = 4.0f / 3.0f * kPi * r * r * r;
  return out;
}

BuiltShape Box(const BoxShape& s, const Vector3& scale, std::string& err) {
  BuiltShape out;
  if (!Finite(s.halfExtents) || s.halfExtents.x <= 0 || s.halfExtents.y <= 0 || s.halfExtents.z <= 0) {
    err = fmt::format("box half extents must be > 0 (got {}, {}, {})", s.halfExtents.x, s.halfExtents.y,
                      s.halfExtents.z);
    return out;
  }
  // Half extents scale per axis. The margin set below is capped by the thinnest one: a half
  // thickness of 0.02 gets a margin of 0.01, and from 0.08 upwards the full kBoxMargin applies.
  const Vector3 h = s.halfExtents * scale;
  auto box = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
  // A thin plate keeps a margin well inside its thickness.
  box->setMargin(std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z})));
  out.shape = std::move(box);
  out.volume = 8 * h.x * h.y * h.z;
  return out;
}

BuiltShape Capsule(const CapsuleShape& s, const Vector3& scale, std::string& err) {
  BuiltShape out;
  if (!Finite(s.radius) || s.radius <= 0 || !Finite(s.height) || s.height < 0) {
    err = fmt::format("capsule radius must be > 0 and height >= 0 (got {}, {})", s.radius, s.height);
    return out;
  }
  if (s.axis < 0 || s.axis > 2) {
    err = fmt::format("capsule axis must be 0, 1 or 2 (got {})", s.axis);
    return out;
  }
  // Length follows the scale of the capsule's own axis, while the radius takes the larger of the
  // other two, since the cross-section must stay round.
  const float along = s.axis == 0 ? scale.x : (s.axis == 1 ? scale.y : scale.z);
  const float across = s.axis == 0 ? std::max(scale.y, scale.z)
                                   : (s.axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
  const float r = s.radius * across;
  // The description's height includes both caps, but Bullet wants only the straight part. Radius
  // 0.5 and height 2 at scale (1, 3, 1) along y give 6 - 1 = 5. A height below the diameter clamps
  // to 0, which leaves a sphere.
  const float cylinder = std::max(0.0f, s.height * along - 2 * r);
  if (s.axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
  else if (s.axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
  else out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
  // The two caps together make one full sphere, so with no cylinder this matches Sphere's volume.
  out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
  return out;
}

BuiltShape Hull(const ConvexHullShape& s, const Vector3& scale, std::string& err) {
  BuiltShape out;
  if (s.points.size() < 4) {
    err = fmt::format("convex hull needs at least 4 points (got {})", s.points.size());
    return out;
  }
  // Starts inside out so that the first point sets both corners. The bounds are taken after
  // scaling, as the volume below is a scaled one.
  Vector3 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < s.points.size(); ++i) {
    if (!Finite(s.points[i])) {
      err = fmt::format("convex hull point {} is not finite", i);
      return out;
    }
    lo = glm::min(lo, s.points[i] * scale);
    hi = glm::max(hi, s.points[i] * scale);
  }
  const Vector3 size = hi - lo;
  if (size.x <= 0 || size.y <= 0 || size.z <= 0) {
    err = "convex hull points are flat (no volume)";
    return out;
  }
  auto hull = std::make_unique<btConvexHullShape>();
  // Points go in unscaled because setLocalScaling applies the scale; scaling them here too would
  // apply it twice. The false puts off the bounds update, which recalcLocalAabb does once at the
  // end, after the margin that the cached box includes.
  for (const Vector3& p : s.points) hull->addPoint(btVector3(p.x, p.y, p.z), false);
  hull->setLocalScaling(btVector3(scale.x, scale.y, scale.z));
  hull->optimizeConvexHull();
  hull->setMargin(kHullMargin);
  hull->recalcLocalAabb();
  out.shape = std::move(hull);
  // The box around the points stands in for the hull's volume; it only shares out mass.
  out.volume = 0.5f * size.x * size.y * size.z;
  return out;
}

BuiltShape Mesh(const TriangleMeshShape& s, const Vector3& scale, std::string& err) {
  BuiltShape out;
  if (!s.mesh || s.mesh->indices.empty() || s.mesh->vertices.empty()) {
    err = "triangle mesh has no triangles";
    return out;
  }
  const TriangleMeshData& m = *s.mesh;
  if (m.indices.size() % 3 != 0) {
    err = fmt::format("triangle mesh index count {} is not a multiple of 3", m.indices.size());
    return out;
  }
  for (size_t i = 0; i < m.indices.size(); ++i) {
    // Bullet reads vertices through these indices without a bounds check, so each one must be
    // proved in range here.
    if (m.indices[i] >= m.vertices.size()) {
      err = fmt::format("triangle mesh index {} refers to vertex {} of {}", i, m.indices[i], m.vertices.size());
      return out;
    }
  }
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    if (!Finite(m.vertices[i])) {
      err = fmt::format("triangle mesh vertex {} is not finite", i);
      return out;
    }
  }
  // The part holds raw pointers into the mesh's own arrays, so those must neither move nor be
  // freed while the shape lives.
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(m.indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices.data());
  part.m_triangleIndexStride = 3 * sizeof(uint32_t);
  part.m_numVertices = static_cast<int>(m.vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(m.vertices.data());
  part.m_vertexStride = sizeof(Vector3);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  auto array = std::make_unique<btTriangleIndexVertexArray>();
  array->addIndexedMesh(part, PHY_INTEGER);
  // The tree is built once: here at unit scale, or by setLocalScaling otherwise.
  const bool unitScale = scale == Vector3(1.0f);
  // The shape keeps only a raw pointer to the array. Handing the array to out.meshInterface later
  // moves its ownership, not the object, so the pointer stays valid.
  auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, unitScale);
  if (!unitScale) shape->setLocalScaling(btVector3(scale.x, scale.y, scale.z));
  out.shape = std::move(shape);
  out.meshInterface = std::move(array);
  out.data = s.mesh;
  // Volume stays 0 for a concave shape, so it brings no weight to mass sharing.
  out.concave = true;
  return out;
}

BuiltShape Field(const HeightFieldShape& s, const Vector3& scale, std::string& err) {
  BuiltShape out;
  if (!s.field) {
    err = "height field has no data";
    return out;
  }
  const HeightFieldData& f = *s.field;
  if (f.columns < 2 || f.rows < 2) {
    err = fmt::format("height field needs at least 2 × 2 samples (got {} × {})", f.columns, f.rows);
    return out;
  }
  // Both counts are known to be at least 2 here, so the casts cannot wrap a negative value, and
  // widening before the multiplication keeps the product from overflowing int.
  if (f.heights.size() != static_cast<size_t>(f.columns) * static_cast<size_t>(f.rows)) {
    err = fmt::format("height field has {} heights for {} × {} samples", f.heights.size(), f.columns, f.rows);
    return out;
  }
  if (!Finite(f.cellSize.x) || !Finite(f.cellSize.y) || f.cellSize.x <= 0 || f.cellSize.y <= 0) {
    err = fmt::format("height field cell size must be > 0 (got {}, {})", f.cellSize.x, f.cellSize.y);
    return out;
  }
  // Reading the first sample is fine because the checks above guarantee at least four.
  float lo = f.heights[0], hi = f.heights[0];
  for (size_t i = 0; i < f.heights.size(); ++i) {
    if (!Finite(f.heights[i])) {
      err = fmt::format("height field sample {} is not finite", i);
      return out;
    }
    lo = std::min(lo, f.heights[i]);
    hi = std::max(hi, f.heights[i]);
  }
  auto shape = std::make_unique<TerrainShape>(f.columns, f.rows, f.heights.data(), lo, hi);
  // The cell size enters through the scaling, with cellSize.y running along z. The offset below
  // uses the same factors and must change with them: 5 columns spaced 2 apart at scale 1 span 8,
  // so the centre moves by 4 in x, and heights from 0 to 10 move it by 5 in y.
  shape->setLocalScaling(btVector3(f.cellSize.x * scale.x, scale.y, f.cellSize.y * scale.z));
  shape->buildAccelerator();
  // Bullet centres the grid on its local origin; ours sits at sample (0, 0), height 0.
  out.offset.setOrigin(btVector3(0.5f * static_cast<float>(f.columns - 1) * f.cellSize.x * scale.x,
                                 0.5f * (lo + hi) * scale.y,
                                 0.5f * static_cast<float>(f.rows - 1) * f.cellSize.y * scale.z));
  out.shape = std::move(shape);
  out.data = s.field;
  out.concave = true;
  return out;
}

}  // namespace

BuiltShape BuildShape(const ShapeDesc& desc, const Vector3& rawScale, std::string& err) {
  // A mirrored axis builds the same shape as its positive value: -2 acts as 2.
  const Vector3 scale = glm::abs(rawScale);
  // The builders rely on this check; they test only their own dimensions, never the scale.
  if (!Finite(scale) || scale.x <= 0 || scale.y <= 0 || scale.z <= 0) {
    err = fmt::format("scale must be non-zero (got {}, {}, {})", rawScale.x, rawScale.y, rawScale.z);
    return {};
  }
  // There is no catch-all overload, so a new kind of shape in ShapeDesc does not compile until it
  // is given a builder here.
  struct Visitor {
    const Vector3& scale;
    std::string& err;
    BuiltShape operator()(const SphereShape& s) const { return Sphere(s, scale, err); }
    BuiltShape operator()(const BoxShape& s) const { return Box(s, scale, err); }
    BuiltShape operator()(const CapsuleShape& s) const { return Capsule(s, scale, err); }
    BuiltShape operator()(const ConvexHullShape& s) const { return Hull(s, scale, err); }
    BuiltShape operator()(const TriangleMeshShape& s) const { return Mesh(s, scale, err); }
    BuiltShape operator()(const HeightFieldShape& s) const { return Field(s, scale, err); }
  };
  return std::visit(Visitor{scale, err}, desc);
}

}  // namespace tb::physics_detail
