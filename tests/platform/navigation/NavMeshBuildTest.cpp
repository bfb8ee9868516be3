// Building navigation meshes from triangle soups: winding, bad input, progress, determinism.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavTestGeometry.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavigationWorld.h"

namespace tb {
namespace {

using navtest::Soup;

Soup FlatPlane() {
  Soup s;
  s.Plane(-30, -30, 30, 30, 0, 2);
  return s;
}

// Builds the soup, loads it into a throwaway world and returns the polygon count. A build without
// walkable ground still succeeds and returns 0. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value.
int PolygonsOf(const Soup& soup, const NavMeshBuildSettings& settings) {
  NavMeshData data;
  std::string error;
  EXPECT_TRUE(NavMeshData::Build(soup.vertices, soup.indices, settings, data, error)) << error;
  NavigationWorld world;
  EXPECT_TRUE(world.Load(data, error)) << error;
  return world.stats().polygons;
}

TEST(NavMeshBuild, WalkableSideFollowsTheWinding) {
  // Geometry and setting each reverse the front side, so reversing both cancels out and the ground
  // is walkable again; reversing one leaves only its underside facing up.
  struct Case {
    const char* name;
    bool flipGeometry;
    FrontFace frontFace;
    bool walkable;
  } cases[] = {
      {"engine winding, clockwise setting", false, FrontFace::Clockwise, true},
      {"engine winding, counter-clockwise setting", false, FrontFace::CounterClockwise, false},
      {"reversed winding, clockwise setting", true, FrontFace::Clockwise, false},
      {"reversed winding, counter-clockwise setting", true, FrontFace::CounterClockwise, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Soup soup = c.flipGeometry ? FlatPlane().Flipped() : FlatPlane();
    NavMeshBuildSettings settings;
    settings.frontFace = c.frontFace;
    const int polygons = PolygonsOf(soup, settings);
    if (c.walkable) {
      EXPECT_GT(polygons, 0);
    } else {
      // Ground facing the wrong way is not an error: the build succeeds with an empty result.
      EXPECT_EQ(polygons, 0);
    }
  }
}

TEST(NavMeshBuild, SlopesSteeperThanTheLimitAreNotWalkable) {
  // A 60 m ramp rising at 30 degrees: walkable with a 40 degree limit, not with 20.
  Soup ramp;
  // 60 m is the horizontal run, so the rise is tan(30) * 60, about 34.6 m.
  const float rise = std::tan(30.0f * 3.14159265f / 180.0f) * 60.0f;
  ramp.Quad({-30, 0, -30}, {-30, rise, 30}, {30, rise, 30}, {30, 0, -30}, {0, 1, 0});
  NavMeshBuildSettings steep;
  steep.agentMaxSlope = 40;
  EXPECT_GT(PolygonsOf(ramp, steep), 0);
  NavMeshBuildSettings gentle;
  gentle.agentMaxSlope = 20;
  EXPECT_EQ(PolygonsOf(ramp, gentle), 0);
}

TEST(NavMeshBuild, SmallestGroundMakesOneTile) {
  Soup pad;
  // The cell is as large as the pad, so the whole ground is a single quad, at height 3 to show
  // that the mesh keeps the height.
  pad.Plane(0, 0, 12, 12, 3, 12);
  NavMeshData data;
  std::string error;
  ASSERT_TRUE(NavMeshData::Build(pad.vertices, pad.indices, {}, data, error)) << error;
  EXPECT_EQ(data.layerCount(), 1);
  NavigationWorld world;
  ASSERT_TRUE(world.Load(data, error)) << error;
  EXPECT_EQ(world.stats().tiles, 1);
  Vector3 p;
  ASSERT_TRUE(world.SamplePosition({6, 3, 6}, 1, p));
  EXPECT_NEAR(p.y, 3, 0.15f);
  // The agent radius keeps 2 m from the open edges.
  EXPECT_FALSE(world.SamplePosition({1, 3, 6}, 0.5f, p));
}

TEST(NavMeshBuild, BadInputIsRefusedWithAMessageNamingIt) {
  const Soup plane = FlatPlane();
  struct Case {
    const char* name;
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    NavMeshBuildSettings settings;
    const char* expected;
  };
  // Starts from the default settings and changes one field, so a refusal can only come from that
  // field.
  auto with = [](auto change) {
    NavMeshBuildSettings s;
    change(s);
    return s;
  };
  std::vector<Vector3> nanVertices = plane.vertices;
  nanVertices[5].y = std::nanf("");
  std::vector<int> outOfRange = plane.indices;
  // The vertex count is the first index out of range. Position 7 belongs to triangle 7 / 3 = 2,
  // counted from zero, as the expected message says.
  outOfRange[7] = int(plane.vertices.size());
  std::vector<int> ragged = plane.indices;
  // Leaves 5399 of the 5400 indices, so the last triangle lacks a corner.
  ragged.pop_back();
  const Case cases[] = {
      {"no triangles", plane.vertices, {}, {}, "no triangles"},
      {"ragged indices", plane.vertices, ragged, {}, "whole number of triangles"},
      {"index out of range", plane.vertices, outOfRange, {}, "index 7 (triangle 2)"},
      {"vertex not finite", nanVertices, plane.indices, {}, "vertex 5 is not finite"},
      {"cell size zero", plane.vertices, plane.indices, with([](auto& s) { s.cellSize = 0; }),
       "cellSize"},
      {"slope 95", plane.vertices, plane.indices, with([](auto& s) { s.agentMaxSlope = 95; }),
       "agentMaxSlope"},
      {"tile too large", plane.vertices, plane.indices, with([](auto& s) { s.tileSize = 250; }),
       "tileSize"},
      {"agent lower than 3 cells", plane.vertices, plane.indices,
       with([](auto& s) { s.agentHeight = 0.3f; }), "agentHeight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshData data;
    std::string error;
    EXPECT_FALSE(NavMeshData::Build(c.vertices, c.indices, c.settings, data, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // A refused build must leave no partial mesh in the output.
    EXPECT_TRUE(data.empty());
  }
}

TEST(NavMeshBuild, ProgressRisesToOne) {
  Soup soup;
  soup.Plane(-100, -100, 100, 100, 0, 4);
  std::vector<float> reports;
  NavigationWorld world;
  NavMeshBuildSettings settings;
  settings.buildThreads = 3;
  // The callback appends without a lock, so although three threads build, reports have to arrive
  // one at a time.
  ASSERT_TRUE(world.BuildFromTriangles(soup.vertices, soup.indices, settings, {},
                                       [&](float f) { reports.push_back(f); }));
  // More than a start and an end report, so progress is seen during the work.
  ASSERT_GE(reports.size(), 5u);
  // Equal neighbours are allowed; only a step back fails.
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]);
  EXPECT_GE(reports.front(), 0.0f);
  EXPECT_FLOAT_EQ(reports.back(), 1.0f);
}

TEST(NavMeshBuild, ResultDoesNotDependOnThreadCount) {
  Soup soup;
  // The 200 m plane with a 20 m hole, plus the box, gives many tiles with different content, so
  // threads can finish them in a different order.
  soup.Plane(-100, -100, 100, 100, 0, 4, -10, -10, 10, 10);
  soup.Box({40, 1.5f, 0}, {5, 1.5f, 20});
  std::vector<std::vector<std::uint8_t>> bytes;
  for (int threads : {1, 4}) {
    NavMeshBuildSettings settings;
    settings.buildThreads = threads;
    NavMeshData data;
    std::string error;
    ASSERT_TRUE(NavMeshData::Build(soup.vertices, soup.indices, settings, data, error)) << error;
    EXPECT_GT(data.layerCount(), 16);
    bytes.push_back(data.Serialize());
  }
  // Comparing the serialized bytes also catches tiles stored in another order, which polygon
  // counts would miss.
  EXPECT_EQ(bytes[0], bytes[1]);
}

TEST(NavMeshBuild, KeyChangesWithGeometryAndSettingsButNotThreads) {
  const Soup soup = FlatPlane();
  const NavMeshBuildSettings base;
  const std::uint64_t key = NavMeshData::Key(soup.vertices, soup.indices, base);
  EXPECT_EQ(key, NavMeshData::Key(soup.vertices, soup.indices, base));
  NavMeshBuildSettings threads = base;
  threads.buildThreads = 7;
  // Threads affect only the speed, so a mesh stored with one count must stay usable with another.
  EXPECT_EQ(key, NavMeshData::Key(soup.vertices, soup.indices, threads));
  NavMeshBuildSettings radius = base;
  radius.agentRadius = 1.5f;
  EXPECT_NE(key, NavMeshData::Key(soup.vertices, soup.indices, radius));
  Soup moved = soup;
  // One vertex raised by 1 cm is enough to change the key; otherwise an outdated mesh would be
  // taken for the current one.
  moved.vertices[3].y += 0.01f;
  EXPECT_NE(key, NavMeshData::Key(moved.vertices, moved.indices, base));
}

}  // namespace
}  // namespace tb
