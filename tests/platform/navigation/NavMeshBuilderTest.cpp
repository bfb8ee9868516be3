// Building a navigation mesh a slice at a time: the same mesh as the threaded build, and every
// slice within its budget of work.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "NavTestGeometry.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavigationWorld.h"

namespace tb {
namespace {

using navtest::Soup;

// A 200 m field with a hole, a wall and a deck one step up: several tiles, some stacked.
Soup FieldWithWallAndDeck() {
  Soup s;
  s.Plane(-100, -100, 100, 100, 0, 4, -10, -10, 10, 10);
  s.Box({40, 1.5f, 0}, {5, 1.5f, 20});
  s.Box({-50, 0.25f, 50}, {12, 0.25f, 12});
  return s;
}

struct Slices {
  NavMeshData data;
  std::vector<std::int64_t> work;   // per Step call
  std::vector<int> tiles;           // tiles built per Step call
  std::int64_t largestTile = 0;
};

Slices BuildInSlices(const Soup& soup, std::int64_t budget) {
  Slices out;
  NavMeshBuilder builder;
  std::string error;
  EXPECT_TRUE(builder.Begin(soup.vertices, soup.indices, NavMeshBuildSettings{}, error)) << error;
  for (int i = 0; i < builder.tileCount(); ++i) out.largestTile = std::max(out.largestTile, builder.tileWork(i));
  bool more = builder.tileCount() > 0;
  while (more) {
    const int before = builder.tilesDone();
    more = builder.Step(budget);
    out.work.push_back(builder.lastStepWork());
    out.tiles.push_back(builder.tilesDone() - before);
  }
  EXPECT_TRUE(builder.Finish(out.data, error)) << error;
  return out;
}

NavMeshData BuildThreaded(const Soup& soup) {
  NavMeshBuildSettings settings;
  settings.buildThreads = 4;
  NavMeshData data;
  std::string error;
  EXPECT_TRUE(NavMeshData::Build(soup.vertices, soup.indices, settings, data, error)) << error;
  return data;
}

std::vector<std::vector<Vector3>> Paths(const NavMeshData& data) {
  NavigationWorld world;
  std::string error;
  EXPECT_TRUE(world.Load(data, error)) << error;
  const Vector3 ends[][2] = {{{-90, 0, -90}, {90, 0, 90}},   // across the field, past the hole
                             {{0, 0, -30}, {0, 0, 30}},      // around the hole
                             {{30, 0, 0}, {50, 0, 0}},       // around the wall
                             {{-90, 0, 90}, {-50, 0.5f, 50}}};  // up onto the deck
  std::vector<std::vector<Vector3>> paths;
  for (const auto& e : ends) {
    std::vector<Vector3> corners;
    EXPECT_EQ(world.FindPath(e[0], e[1], corners), NavPathStatus::Complete);
    paths.push_back(corners);
  }
  return paths;
}

TEST(NavMeshBuilder, SlicesGiveTheThreadedBuildsMesh) {
  const Soup soup = FieldWithWallAndDeck();
  const NavMeshData threaded = BuildThreaded(soup);
  ASSERT_GT(threaded.layerCount(), 16);
  const std::vector<std::vector<Vector3>> expected = Paths(threaded);
  for (const std::int64_t budget : {std::int64_t(1), NavMeshBuilder::kSliceWork, std::int64_t(1) << 40}) {
    SCOPED_TRACE(budget);
    const Slices sliced = BuildInSlices(soup, budget);
    EXPECT_EQ(sliced.data.Serialize(), threaded.Serialize());
    EXPECT_EQ(Paths(sliced.data), expected);
  }
}

TEST(NavMeshBuilder, NoSliceOverrunsItsBudgetByMoreThanOneTile) {
  const Soup soup = FieldWithWallAndDeck();
  for (const std::int64_t budget : {NavMeshBuilder::kSliceWork, 3 * NavMeshBuilder::kSliceWork}) {
    SCOPED_TRACE(budget);
    const Slices sliced = BuildInSlices(soup, budget);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < sliced.work.size(); ++i) {
      EXPECT_GE(sliced.tiles[i], 1);
      // A single tile larger than the budget is the only way past it.
      if (sliced.tiles[i] > 1) {
        EXPECT_LE(sliced.work[i], budget);
      }
      EXPECT_LE(sliced.work[i], std::max(budget, sliced.largestTile));
      total += sliced.work[i];
    }
    // Slices are filled, not one tile each: all but the last hold more than half a budget's
    // worth of work, or the tile that follows would not have fitted.
    EXPECT_LE(std::int64_t(sliced.work.size()), 2 * total / std::max(budget, sliced.largestTile) + 1);
  }
}

TEST(NavMeshBuilder, OneThreadReportsProgressAfterEverySlice) {
  const Soup soup = FieldWithWallAndDeck();
  NavMeshBuildSettings settings;
  settings.buildThreads = 1;
  int reports = 0;
  NavMeshData data;
  std::string error;
  ASSERT_TRUE(NavMeshData::Build(soup.vertices, soup.indices, settings, data, error,
                                 [&](float) { ++reports; }))
      << error;
  const Slices sliced = BuildInSlices(soup, NavMeshBuilder::kSliceWork);
  // Start, prepared, one per slice but the last, done.
  EXPECT_EQ(reports, 2 + int(sliced.work.size()) - 1 + 1);
}

TEST(NavMeshBuilder, FinishBeforeTheLastTileIsAnError) {
  const Soup soup = FieldWithWallAndDeck();
  NavMeshBuilder builder;
  std::string error;
  ASSERT_TRUE(builder.Begin(soup.vertices, soup.indices, NavMeshBuildSettings{}, error)) << error;
  ASSERT_TRUE(builder.Step(1));
  NavMeshData data;
  EXPECT_FALSE(builder.Finish(data, error));
  EXPECT_NE(error.find("every tile"), std::string::npos) << error;
  EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace tb
