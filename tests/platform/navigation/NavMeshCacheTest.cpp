// The navigation mesh cache file: hit, miss, stale key and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "NavTestGeometry.h"
#include "support/TempDir.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavigationWorld.h"

namespace tb {
namespace {

using navtest::Soup;

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty vector.
std::vector<char> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the old content; the stream is flushed and closed on return, so a read right afterwards
// sees all bytes.
void WriteAll(const std::filesystem::path& p, const std::vector<char>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

class NavMeshCacheTest : public ::testing::Test {
 protected:
  NavMeshCacheTest() {
    soup_.Plane(-40, -40, 40, 40, 0, 4);
    soup_.Box({0, 1.5f, 0}, {10, 1.5f, 1});
  }
  // Fails the test if no mesh results, whichever way it was obtained, and returns the outcome so
  // that callers can tell a load from the kinds of build.
  NavMeshCacheOutcome LoadOrBuild(NavMeshData& out, const NavMeshBuildSettings& s = {}) {
    std::string error;
    NavMeshCacheOutcome outcome{};
    EXPECT_TRUE(NavMeshCache::LoadOrBuild(path_, soup_.vertices, soup_.indices, s, out, error,
                                          &outcome))
        << error;
    return outcome;
  }

  // Declared before path_, whose initializer uses it; members are initialized in declaration
  // order.
  test::TempDir dir_;
  // Nothing in the fixture creates the cache folder, so the first save has to cope with a path
  // below it.
  std::filesystem::path path_ = dir_ / "cache/scene.navmesh";
  Soup soup_;
};

TEST_F(NavMeshCacheTest, SecondLoadReadsTheFileAndGivesTheSameMesh) {
  NavMeshData built, loaded;
  EXPECT_EQ(LoadOrBuild(built), NavMeshCacheOutcome::BuiltMissing);
  ASSERT_TRUE(std::filesystem::exists(path_));
  EXPECT_EQ(LoadOrBuild(loaded), NavMeshCacheOutcome::Loaded);
  EXPECT_EQ(loaded.key(), built.key());
  EXPECT_EQ(loaded.Serialize(), built.Serialize());
  // No temporary file is left beside it.
  int files = 0;
  // Each regular file adds 1, so anything besides the cache file itself raises the count above 1.
  for (const auto& e : std::filesystem::directory_iterator(path_.parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  // The loaded mesh routes like the built one.
  NavigationWorld a, b;
  std::string error;
  ASSERT_TRUE(a.Load(built, error));
  ASSERT_TRUE(b.Load(loaded, error));
  std::vector<Vector3> pa, pb;
  EXPECT_EQ(a.FindPath({0, 0, -20}, {0, 0, 20}, pa), NavPathStatus::Complete);
  EXPECT_EQ(b.FindPath({0, 0, -20}, {0, 0, 20}, pb), NavPathStatus::Complete);
  // Exact equality is fair because both worlds were loaded from identical bytes.
  EXPECT_EQ(pa, pb);
  EXPECT_GE(pa.size(), 3u);
}

TEST_F(NavMeshCacheTest, ChangedGeometryOrSettingsRebuild) {
  NavMeshData first;
  LoadOrBuild(first);
  NavMeshBuildSettings other;
  other.agentRadius = 1.0f;
  NavMeshData second;
  // A file exists but its key was made with the other radius, so it counts as stale, not missing
  // or corrupt.
  EXPECT_EQ(LoadOrBuild(second, other), NavMeshCacheOutcome::BuiltStale);
  EXPECT_NE(second.key(), first.key());
  NavMeshData third;
  // The rebuild has replaced the file, so the same settings now hit. The first mesh is gone from
  // the cache: one path holds one mesh.
  EXPECT_EQ(LoadOrBuild(third, other), NavMeshCacheOutcome::Loaded);
  soup_.Box({20, 1, 20}, {2, 1, 2});
  EXPECT_EQ(LoadOrBuild(third, other), NavMeshCacheOutcome::BuiltStale);
}

TEST_F(NavMeshCacheTest, DamagedFileIsRebuiltWithAWarning) {
  NavMeshData built;
  LoadOrBuild(built);
  const std::vector<char> good = ReadAll(path_);
  // Guards the edits below: the file must be long enough for its middle byte and the cut at one
  // third to lie well behind the tag.
  ASSERT_GT(good.size(), 1000u);
  struct Case {
    const char* name;
    std::vector<char> bytes;
    const char* reason;
  };
  std::vector<char> flipped = good;
  // XOR with a non-zero mask changes the byte whatever its value was.
  flipped[flipped.size() / 2] ^= 0x5a;
  // The first third still begins with the right tag, so the loss is found by the checksum.
  std::vector<char> cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 3));
  std::vector<char> tag = good;
  tag[0] = 'X';
  const Case cases[] = {
      {"one byte changed", flipped, "checksum"},
      {"cut short", cut, "checksum"},
      {"wrong tag", tag, "wrong tag"},
      {"empty", {}, "wrong tag"},
  };
  log::SetEchoToStderr(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts by overwriting the file that the previous rebuild made whole.
    WriteAll(path_, c.bytes);
    log::Capture capture;
    NavMeshData data;
    EXPECT_EQ(LoadOrBuild(data), NavMeshCacheOutcome::BuiltCorrupt);
    EXPECT_EQ(capture.Count(log::Level::Warning), 1);
    EXPECT_TRUE(capture.Contains(c.reason));
    EXPECT_TRUE(capture.Contains(path_.string()));
    // Damage costs only a rebuild: the caller gets the same mesh as from an intact file.
    EXPECT_EQ(data.Serialize(), built.Serialize());
    // The file is whole again.
    EXPECT_EQ(ReadAll(path_), good);
  }
  log::SetEchoToStderr(true);
}

TEST_F(NavMeshCacheTest, WorldBuildsThroughTheCache) {
  NavigationWorld world;
  NavMeshCacheOutcome outcome{};
  ASSERT_TRUE(world.BuildFromTriangles(soup_.vertices, soup_.indices, {}, path_, {}, &outcome));
  EXPECT_EQ(outcome, NavMeshCacheOutcome::BuiltMissing);
  const int polygons = world.stats().polygons;
  EXPECT_GT(polygons, 0);
  // A second build into the same world must replace the mesh, not add to it, so the polygon count
  // stays the same.
  ASSERT_TRUE(world.BuildFromTriangles(soup_.vertices, soup_.indices, {}, path_, {}, &outcome));
  EXPECT_EQ(outcome, NavMeshCacheOutcome::Loaded);
  EXPECT_EQ(world.stats().polygons, polygons);
}

}  // namespace
}  // namespace tb
