#include "platform/log/Log.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ProceduralMeshes.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace tb {
namespace {

constexpr float kPi = 3.14159265f;

// Checks every mesh must pass: valid indices and sub-meshes, unit normals, bounds around all
// vertices, finite uvs, and each triangle wound so that its front faces the way its vertex
// normals point.
void ExpectSane(const Mesh& m) {
  SCOPED_TRACE(m.name());
  // A failed ASSERT returns from this helper only, so the calling test carries on with its next
  // check. The size checks come first because the loops below index normals and uvs by vertex
  // number.
  ASSERT_GT(m.vertexCount(), 0u);
  ASSERT_EQ(m.normals().size(), m.vertexCount());
  ASSERT_EQ(m.uvs().size(), m.vertexCount());
  ASSERT_EQ(m.indices().size() % 3, 0u);
  size_t covered = 0;
  // Sub-meshes must cover the index list in order, without gaps or overlaps: each one starts where
  // the sum of the earlier counts ends, and the last sum equals the index count.
  for (const SubMesh& s : m.subMeshes()) {
    EXPECT_EQ(s.indexStart, covered);
    covered += s.indexCount;
  }
  EXPECT_EQ(covered, m.indices().size());
  for (size_t i = 0; i < m.vertexCount(); ++i) {
    EXPECT_NEAR(glm::length(m.normals()[i]), 1, 1e-4) << "vertex " << i;
    EXPECT_TRUE(m.bounds().Contains(m.vertices()[i]));
    EXPECT_TRUE(std::isfinite(m.uvs()[i].x) && std::isfinite(m.uvs()[i].y));
  }
  int wrong = 0;
  for (size_t t = 0; t < m.indices().size(); t += 3) {
    const uint32_t a = m.indices()[t], b = m.indices()[t + 1], c = m.indices()[t + 2];
    // Has to stop the helper on failure, since the next lines read vertices and normals through
    // these three indices.
    ASSERT_LT(std::max({a, b, c}), m.vertexCount());
    const Vector3 face = glm::cross(m.vertices()[b] - m.vertices()[a], m.vertices()[c] - m.vertices()[a]);
    // A triangle with almost no area has no usable direction, so it can't be judged for winding.
    if (glm::length(face) < 1e-9f) continue;
    // The sum is not normalized because only the sign of the dot product below matters.
    const Vector3 n = m.normals()[a] + m.normals()[b] + m.normals()[c];
    if (glm::dot(face, n) <= 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "triangles wound against their normals";
}

// A closed surface: after welding equal positions every edge is used exactly once in each
// direction (no holes, consistent winding).
void ExpectClosed(const Mesh& m) {
  SCOPED_TRACE(m.name());
  // Maps a position, rounded to steps of 1/10000 unit, to a small id. Vertices that were split for
  // their normals or uvs get the same id again: x = 0.5 and x = 0.50001 both round to 5000.
  std::map<std::tuple<long, long, long>, int> ids;
  auto id = [&](uint32_t i) {
    const Vector3 p = m.vertices()[i] * 1e4f;
    const auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    // The size is read before the insertion, so new positions are numbered 0, 1, 2 and so on. For
    // a known position emplace inserts nothing and returns the entry with its old id.
    return ids.emplace(key, int(ids.size())).first->second;
  };
  // Counts how often each welded edge is walked in each direction. Edges whose two ends weld to
  // one id are left out, as they have no direction.
  std::map<std::pair<int, int>, int> directed;
  for (size_t t = 0; t < m.indices().size(); t += 3) {
    const int v[3] = {id(m.indices()[t]), id(m.indices()[t + 1]), id(m.indices()[t + 2])};
    for (int k = 0; k < 3; ++k)
      if (v[k] != v[(k + 1) % 3]) ++directed[{v[k], v[(k + 1) % 3]}];
  }
  int bad = 0;
  // An edge at a hole has no partner in the other direction. Two neighbours wound differently walk
  // their common edge the same way, which gives a count of 2.
  for (const auto& [edge, count] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    if (count != 1 || back == directed.end() || back->second != 1) ++bad;
  }
  EXPECT_EQ(bad, 0) << "edges not shared by exactly two oppositely wound triangles";
}

// For convex solids: every face looks away from the centre.
void ExpectOutward(const Mesh& m) {
  // The test asks whether this point lies strictly behind the plane of each face. A dented shape
  // can fail that with correct winding, which is why the table keeps convex apart from closed.
  const Vector3 c = m.bounds().center();
  int inward = 0;
  for (size_t t = 0; t < m.indices().size(); t += 3) {
    const Vector3 a = m.vertices()[m.indices()[t]], b = m.vertices()[m.indices()[t + 1]], d = m.vertices()[m.indices()[t + 2]];
    const Vector3 face = glm::cross(b - a, d - a);
    if (glm::length(face) < 1e-9f) continue;
    if (glm::dot(face, (a + b + d) / 3.0f - c) <= 0) ++inward;
  }
  EXPECT_EQ(inward, 0) << m.name();
}

// One row of the table: how to make a mesh and what to expect of it. The closed and convex flags
// switch on the edge and outward checks; rows without them still go through ExpectSane.
struct MeshCase {
  const char* name;
  std::function<MeshPtr()> make;
  size_t subMeshes;
  Bounds bounds;
  bool closed;
  bool convex;
};

// With a spacing of 2, sample x lies at 2x metres and is 0.5 * x * 2 = x metres high. Five columns
// and four rows therefore span 8 by 6 metres and rise to 4, the bounds in the terrain row of the
// table.
HeightMap Slope() {
  HeightMap h(5, 4, 2.0f);
  for (int z = 0; z < h.rows; ++z)
    for (int x = 0; x < h.columns; ++x) h.At(x, z) = 0.5f * x * h.spacing;  // rises 0.5 m per metre in x
  return h;
}

// A hull side view with a dent in its top (not convex: the caps need real triangulation).
const std::vector<Vector2> kHullProfile = {{-3, 0.4f}, {-3.4f, 1.0f}, {-2, 1.6f}, {0.2f, 1.3f}, {2.5f, 1.6f}, {3.4f, 0.9f}, {2.8f, 0.4f}};

// The makers are lambdas, so meshes are built inside the test, while its log capture is active,
// and not during static initialization. In the extrusion row the profile's x runs along z (-3.4 to
// 3.4) and the length of 3 along x (-1.5 to 1.5).
const MeshCase kCases[] = {
    {"box", [] { return MakeBox({.size = {2, 1, 4}, .center = {0, 0.5f, 0}}); }, 1, {{-1, 0, -2}, {1, 1, 2}}, true, true},
    {"cylinder y", [] { return MakeCylinder(); }, 2, {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}, true, true},
    {"cylinder x", [] { return MakeCylinder({.radius = 0.2f, .height = 3, .axis = Axis::X}); }, 2,
     {{-1.5f, -0.2f, -0.2f}, {1.5f, 0.2f, 0.2f}}, true, true},
    {"sphere", [] { return MakeSphere({.radius = 2}); }, 1, {{-2, -2, -2}, {2, 2, 2}}, true, true},
    {"quad", [] { return MakeQuad(2, 1); }, 1, {{-1, -0.5f, 0}, {1, 0.5f, 0}}, false, false},
    {"plane", [] { return MakePlane(10, 4); }, 1, {{-5, 0, -5}, {5, 0, 5}}, false, false},
    {"wheel", [] { return MakeWheel({.bevel = true, .hubHeight = 0.04f, .bolts = 6, .segments = 32}); }, 2, {{-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}}, true, false},
    {"wheel on x", [] { return MakeWheel({.radius = 0.4f, .width = 0.2f, .rimRadius = 0.25f, .axis = Axis::X}); }, 2,
     {{-0.1f, -0.4f, -0.4f}, {0.1f, 0.4f, 0.4f}}, true, false},
    {"roof", [] { return MakeRoof({.width = 6, .depth = 8, .height = 2, .overhang = 0}); }, 2,
     {{-3, 0, -4}, {3, 2, 4}}, true, true},
    {"wall", [] { return MakeWall(); }, 1, {{-3, 0, -0.15f}, {3, 3, 0.15f}}, true, true},
    {"wall with windows", [] { return MakeWall({.windows = 3}); }, 2, {{-3, 0, -0.15f}, {3, 3, 0.15f}}, false, false},
    {"extrusion", [] { return MakeExtrusion({.profile = kHullProfile, .length = 3}); }, 2,
     {{-1.5f, 0.4f, -3.4f}, {1.5f, 1.6f, 3.4f}}, true, false},
    {"terrain", [] { return MakeTerrain(Slope()); }, 1, {{0, 0, 0}, {8, 4, 6}}, false, false},
};

TEST(ProceduralMeshes, SanityTable) {
  log::Capture capture;
  for (const MeshCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const MeshPtr m = c.make();
    // Ends the whole table at the first maker that returns nothing, because the checks below
    // dereference the mesh.
    ASSERT_TRUE(m);
    ExpectSane(*m);
    EXPECT_EQ(m->subMeshes().size(), c.subMeshes);
    // Round meshes only approximate the round bounds from inside.
    EXPECT_NEAR(glm::length(m->bounds().min - c.bounds.min), 0, 1e-3) << "min";
    EXPECT_NEAR(glm::length(m->bounds().max - c.bounds.max), 0, 1e-3) << "max";
    if (c.closed) ExpectClosed(*m);
    if (c.convex) ExpectOutward(*m);
  }
  // Counts over all rows: building valid meshes must not log a single error.
  EXPECT_EQ(capture.Count(log::Level::Error), 0);
}

TEST(ProceduralMeshes, BoxCounts) {
  const MeshPtr box = MakeBox();
  // Six faces with four corners each: corners are not shared between faces, since each face needs
  // its own normal. Two triangles per face make 12.
  EXPECT_EQ(box->vertexCount(), 24u);
  EXPECT_EQ(box->triangleCount(), 12u);
  EXPECT_EQ(MakeWheel()->triangleCount(), 144u) << "the light default wheel";
  // Without caps only the side is left: 8 segments with two triangles each, in one sub-mesh
  // instead of the default two.
  const MeshPtr cyl = MakeCylinder({.segments = 8, .caps = false});
  EXPECT_EQ(cyl->triangleCount(), 16u);
  EXPECT_EQ(cyl->subMeshes().size(), 1u);
}

TEST(ProceduralMeshes, FarTerrainChunksHaveACoarserStandInWithASkirt) {
  HeightMap h(33, 33, 1.0f);
  for (int z = 0; z < h.rows; ++z)
    for (int x = 0; x < h.columns; ++x) h.At(x, z) = std::sin(x * 0.4f) + std::cos(z * 0.3f);
  const MeshPtr chunk = MakeTerrain(h, {.x0 = 0, .z0 = 0, .x1 = 17, .z1 = 32});  // an odd column count
  ASSERT_NE(chunk->lowDetail(), nullptr);
  const Mesh& low = *chunk->lowDetail();
  EXPECT_LT(low.triangleCount(), chunk->triangleCount() / 2);
  // Same ground: the stand-in's top samples lie on the chunk's, corners and far edges included.
  EXPECT_NEAR(low.bounds().max.y, chunk->bounds().max.y, 1e-4f);
  EXPECT_NEAR(low.bounds().max.x, 17.0f, 1e-5f);
  EXPECT_NEAR(low.bounds().max.z, 32.0f, 1e-5f);
  // The skirt hangs below the lowest ground.
  EXPECT_LT(low.bounds().min.y, chunk->bounds().min.y - 0.4f);
  // Small regions and a zero switch size make none.
  EXPECT_EQ(MakeTerrain(h, {.x0 = 0, .z0 = 0, .x1 = 4, .z1 = 4})->lowDetail(), nullptr);
  EXPECT_EQ(MakeTerrain(h, {.lowDetailRadiusPixels = 0})->lowDetail(), nullptr);
}

TEST(ProceduralMeshes, TerrainNormalsFollowTheSlopeAndChunksMeet) {
  const HeightMap h = Slope();
  const MeshPtr whole = MakeTerrain(h);
  // The ground is y = 0.5 * x, whose upward normal is (-0.5, 1, 0) before normalizing. Border
  // vertices are held to it as well, although they have neighbours on one side only.
  const Vector3 expected = glm::normalize(Vector3(-0.5f, 1, 0));
  for (const Vector3& n : whole->normals()) EXPECT_NEAR(glm::length(n - expected), 0, 1e-5);
  EXPECT_EQ(whole->vertexCount(), size_t(h.columns * h.rows));
  EXPECT_EQ(whole->triangleCount(), size_t(2 * (h.columns - 1) * (h.rows - 1)));
  // Two chunks share the column x = 2: same positions and normals on it.
  HeightMap bumpy(5, 5, 1.0f);
  for (int z = 0; z < 5; ++z)
    for (int x = 0; x < 5; ++x) bumpy.At(x, z) = std::sin(x * 1.3f) * std::cos(z * 0.7f);
  const MeshPtr left = MakeTerrain(bumpy, {.x0 = 0, .x1 = 2});
  const MeshPtr right = MakeTerrain(bumpy, {.x0 = 2, .x1 = 4});
  for (int z = 0; z < 5; ++z) {
    // Vertices are stored row by row, three per row in both chunks. In row z = 1 the left chunk's
    // last column is index 5 and the right chunk's first column is index 3.
    const size_t li = size_t(z) * 3 + 2, ri = size_t(z) * 3 + 0;
    EXPECT_EQ(left->vertices()[li], right->vertices()[ri]);
    // Equal normals need heights from beyond the chunk's own border. Normals worked out from one
    // side only would differ on this uneven ground and show as a seam in the lighting.
    EXPECT_NEAR(glm::length(left->normals()[li] - right->normals()[ri]), 0, 1e-6);
  }
  EXPECT_NEAR(bumpy.SampleHeight(1.5f, 0), (bumpy.At(1, 0) + bumpy.At(2, 0)) / 2, 1e-6);
}

TEST(ProceduralMeshes, BadInputIsRefusedWithAReason) {
  log::Capture capture;
  // The errors are expected, so they are kept off stderr. The switch outlives this test and has to
  // be turned on again below.
  log::SetEchoToStderr(false);
  EXPECT_FALSE(MakeTerrain(HeightMap(1, 5, 1)));
  // Four columns end at index 3, so x1 = 9 lies outside the map. The other calls offer a map one
  // column wide, a path of one point and a profile of two points; each must log exactly one error.
  EXPECT_FALSE(MakeTerrain(HeightMap(4, 4, 1), {.x0 = 2, .x1 = 9}));
  EXPECT_FALSE(MakeTrackStrip({.path = {{0, 0, 0}}}));
  EXPECT_FALSE(MakeExtrusion({.profile = {{0, 0}, {1, 0}}}));
  log::SetEchoToStderr(true);
  EXPECT_EQ(capture.Count(log::Level::Error), 4);
  EXPECT_TRUE(capture.Contains("MakeTerrain 'Terrain'"));
}

// Returns 2 * (pointsPerWheel + 1) points, both ends of each half circle included. The straight
// runs are not listed: they are the steps from one wheel to the other and from the last point back
// to the first.
std::vector<Vector3> TrackLoop(int pointsPerWheel) {
  // Around two wheels of radius 0.5 at z = -2 and z = 2, in the y-z plane.
  std::vector<Vector3> path;
  for (int w = 0; w < 2; ++w) {
    const float cz = w == 0 ? 2.0f : -2.0f;
    for (int i = 0; i <= pointsPerWheel; ++i) {
      // The first half circle goes from the top of the wheel at z = 2 (y = 0.5) over z = 2.5 to
      // its bottom; the second goes from the bottom of the other wheel over z = -2.5 to its top.
      const float a = (w == 0 ? -kPi / 2 : kPi / 2) + kPi * i / pointsPerWheel;
      path.push_back({0, 0.5f * std::sin(-a), cz + 0.5f * std::cos(a)});
    }
  }
  return path;
}

TEST(ProceduralMeshes, TrackStripAroundTwoWheels) {
  TrackStripSettings s;
  s.path = TrackLoop(8);
  s.width = 0.6f;
  s.thickness = 0.05f;
  // Does not divide the loop evenly: the path is about 11.12 long, or 65.4 links. The whole number
  // checked below thus shows that the links are fitted to the loop.
  s.linkLength = 0.17f;
  const MeshPtr track = MakeTrackStrip(s);
  ASSERT_TRUE(track);
  ExpectSane(*track);
  ExpectClosed(*track);
  EXPECT_EQ(track->subMeshes().size(), 2u);
  // The outer face's normals point away from the loop's centre; its v grows along the band and
  // ends on a whole number of links.
  const size_t ring = s.path.size() + 1;
  // Starts below zero so that the first ring may have v = 0 and still pass the strict comparison.
  float lastV = -1;
  for (size_t r = 0; r < ring; ++r) {
    // The outer face's vertices come first, two per ring. A closed loop has one ring more than
    // path points, because the start is repeated with its own v at the end.
    const Vector3 p = track->vertices()[2 * r], n = track->normals()[2 * r];
    EXPECT_GT(glm::dot(n, Vector3(0, p.y, p.z)), 0) << r;
    EXPECT_GT(track->uvs()[2 * r].y, lastV);
    lastV = track->uvs()[2 * r].y;
  }
  EXPECT_NEAR(lastV, std::round(lastV), 1e-4);
  EXPECT_NEAR(track->bounds().size().x, 0.6f, 1e-4);
  // An open strip has end caps and is closed as well.
  s.closed = false;
  const MeshPtr open = MakeTrackStrip(s);
  ExpectSane(*open);
  ExpectClosed(*open);
}

TEST(Mesh, RewritingVerticesKeepsTrianglesAndBumpsOnlyPositions) {
  const MeshPtr shared = MakeBox();
  const MeshPtr mine = shared->Clone("Box (mine)");
  // A renderer can tell from the two versions whether only positions changed or the triangles too.
  // Moving vertices without changing their number must leave the layout version alone.
  const uint64_t layout = mine->layoutVersion(), positions = mine->positionsVersion();
  std::vector<Vector3> moved = mine->vertices();
  for (Vector3& v : moved) v.y += 2;
  mine->SetVertices(moved);
  EXPECT_EQ(mine->layoutVersion(), layout);
  EXPECT_GT(mine->positionsVersion(), positions);
  EXPECT_EQ(mine->triangleCount(), 12u);
  EXPECT_NEAR(mine->bounds().min.y, 1.5f, 1e-6);
  EXPECT_NEAR(shared->bounds().min.y, -0.5f, 1e-6) << "the original is untouched";
  // A different vertex count drops the triangles, which must be set again.
  mine->SetVertices(std::vector<Vector3>(3, Vector3(0)));
  EXPECT_EQ(mine->triangleCount(), 0u);
  EXPECT_GT(mine->layoutVersion(), layout);
}

TEST(Mesh, SetTrianglesRefusesBadIndices) {
  log::Capture capture;
  log::SetEchoToStderr(false);
  Mesh m("tri");
  const std::vector<Vector3> v = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  m.SetVertices(v);
  EXPECT_TRUE(m.SetTriangles({0, 1, 2}));
  // Refused in turn: index 3 with only three vertices, a count that is no multiple of three, a
  // sub-mesh of six indices over a list of three, and two normals for three vertices.
  EXPECT_FALSE(m.SetTriangles({0, 1, 3}));
  EXPECT_FALSE(m.SetTriangles({0, 1}));
  EXPECT_FALSE(m.SetTriangles({0, 1, 2}, {{0, 6}}));
  EXPECT_FALSE(m.SetNormals(std::vector<Vector3>(2, Vector3(0, 1, 0))));
  log::SetEchoToStderr(true);
  EXPECT_EQ(m.triangleCount(), 1u) << "the old triangles stay";
  EXPECT_EQ(capture.Count(log::Level::Error), 4);
  EXPECT_TRUE(capture.Contains("Mesh 'tri': index 3 is out of range"));
  // Clockwise from -z: the recomputed normal faces the viewer at -z.
  m.RecalculateNormals();
  // The edges (0, 1, 0) and (1, 0, 0) from vertex 0 have the cross product (0, 0, -1).
  EXPECT_NEAR(glm::length(m.normals()[0] - Vector3(0, 0, -1)), 0, 1e-6);
}

TEST(MeshBuilder, AppendTransformsPositionsAndNormals) {
  MeshBuilder b;
  const MeshPtr box = MakeBox();
  // The scale applies first: x from -0.5 to 0.5 becomes -1 to 1, then 4 to 6 after the shift.
  // Normals must be brought back to unit length, or ExpectSane would find a length of 2 on the
  // stretched sides.
  b.Append(*box, glm::translate(Matrix4(1.0f), Vector3(5, 0, 0)) * glm::scale(Matrix4(1.0f), Vector3(2, 1, 1)));
  b.NextSubMesh();
  b.Append(*box, Matrix4(1.0f));
  const MeshPtr m = b.Build("two boxes");
  ExpectSane(*m);
  EXPECT_EQ(m->subMeshes().size(), 2u);
  EXPECT_NEAR(m->bounds().max.x, 6, 1e-6);
  EXPECT_NEAR(m->bounds().min.x, -0.5f, 1e-6);
}

}  // namespace
}  // namespace tb
