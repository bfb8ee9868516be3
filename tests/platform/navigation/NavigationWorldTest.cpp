// Paths, agents and obstacles of a navigation world built from small test grounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavTestGeometry.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavigationWorld.h"

namespace tb {
namespace {

using navtest::Flat;
using navtest::SegmentDistanceToRect;
using navtest::Soup;

constexpr float kDt = 0.025f;
// Paths keep the default 2 m agent radius from walls and carves, less a 0.5 m voxel and a bit.
constexpr float kClearance = 2.0f - 0.5f - 0.1f;

// A 100 m square plane with a wall across the middle: x in [-30, 30], z in [-0.5, 0.5], 3 m tall.
Soup PlaneWithWall() {
  Soup s;
  s.Plane(-50, -50, 50, 50, 0, 5);
  s.Box({0, 1.5f, 0}, {30, 1.5f, 0.5f});
  return s;
}

// The same plane with a 60 m x 1 m gap (a trench) instead of the wall.
Soup PlaneWithHole() {
  Soup s;
  s.Plane(-50, -50, 50, 50, 0, 0.5f, -30, -0.5f, 30, 0.5f);
  return s;
}

Soup OpenPlane() {
  Soup s;
  s.Plane(-50, -50, 50, 50, 0, 5);
  return s;
}

class NavWorldTest : public ::testing::Test {
 protected:
  void Build(const Soup& soup, NavigationWorldSettings ws = {}) {
    world_ = std::make_unique<NavigationWorld>(ws);
    ASSERT_TRUE(world_->BuildFromTriangles(soup.vertices, soup.indices, settings_));
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Update(kDt);
  }
  // Steps until the agent is within `within` of target (flat distance) or time runs out;
  // calls watch(position) every frame.
  template <class Watch>
  bool DriveTo(NavAgentId agent, Vector3 target, float within, float seconds, Watch watch) {
    for (int i = 0; i < int(seconds / kDt); ++i) {
      world_->Update(kDt);
      const Vector3 p = world_->nextPosition(agent);
      watch(p);
      if (Flat(p, target) < within) return true;
    }
    return false;
  }
  bool DriveTo(NavAgentId agent, Vector3 target, float within, float seconds) {
    return DriveTo(agent, target, within, seconds, [](Vector3) {});
  }

  NavMeshBuildSettings settings_;
  std::unique_ptr<NavigationWorld> world_;
};

TEST_F(NavWorldTest, PathGoesAroundAWallOrAHole) {
  struct Case {
    const char* name;
    Soup soup;
  } cases[] = {{"wall", PlaneWithWall()}, {"hole", PlaneWithHole()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.soup);
    std::vector<Vector3> corners;
    const Vector3 from{0, 0, -15}, to{0, 0, 15};
    ASSERT_EQ(world_->FindPath(from, to, corners), NavPathStatus::Complete);
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(Flat(corners.front(), from), 0.1f);
    EXPECT_LT(Flat(corners.back(), to), 0.1f);
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) {
      length += Flat(corners[i - 1], corners[i]);
      // Every leg keeps the agent radius from the obstacle (less a voxel of slack).
      EXPECT_GE(SegmentDistanceToRect(corners[i - 1], corners[i], -30, -0.5f, 30, 0.5f), kClearance)
          << "leg " << i;
    }
    // Around the end of the wall: at least the two diagonals to x = +-32.
    EXPECT_GT(length, 2 * std::sqrt(32.0f * 32.0f + 15.0f * 15.0f) - 1.0f);
  }
}

TEST_F(NavWorldTest, PathToAnUnreachablePointIsPartial) {
  // Two separate plates 20 m apart.
  Soup soup;
  soup.Plane(-50, -50, -10, 50, 0, 5);
  soup.Plane(10, -50, 50, 50, 0, 5);
  Build(soup);
  std::vector<Vector3> corners;
  EXPECT_EQ(world_->FindPath({-30, 0, 0}, {30, 0, 0}, corners), NavPathStatus::Partial);
  ASSERT_FALSE(corners.empty());
  EXPECT_LT(corners.back().x, -10.0f);
  EXPECT_EQ(world_->FindPath({-30, 0, 0}, {0, 0, 200}, corners), NavPathStatus::Invalid);
  EXPECT_TRUE(corners.empty());
}

TEST_F(NavWorldTest, SamplePositionAndRaycast) {
  Build(PlaneWithWall());
  Vector3 p;
  ASSERT_TRUE(world_->SamplePosition({10, 1.0f, 20}, 2.0f, p));
  EXPECT_NEAR(p.x, 10, 0.01f);
  EXPECT_NEAR(p.z, 20, 0.01f);
  EXPECT_NEAR(p.y, 0, 0.5f);
  // On the wall's top there is no mesh (too narrow), the nearest ground is 2.5 m away.
  EXPECT_FALSE(world_->SamplePosition({0, 0, 0}, 1.0f, p));

  NavRaycastHit hit;
  EXPECT_TRUE(world_->Raycast({0, 0, -15}, {0, 0, 15}, hit));
  EXPECT_NEAR(hit.position.z, -0.5f - settings_.agentRadius, 0.6f);
  EXPECT_NEAR(hit.normal.z, -1, 0.05f);
  EXPECT_NEAR(hit.distance, 15 - 0.5f - settings_.agentRadius, 0.6f);
  EXPECT_FALSE(world_->Raycast({40, 0, -15}, {40, 0, 15}, hit));
}

TEST_F(NavWorldTest, PointsLieOnTheGroundOfRollingTerrain) {
  // A 5 m hill in the middle of one 32 m tile: the tile's polygons are flat, the points are not.
  Soup hill;
  auto height = [](float x, float z) { return 5.0f * std::exp(-(x * x + z * z) / 200.0f); };
  for (float x = -40; x < 40; x += 1)
    for (float z = -40; z < 40; z += 1)
      hill.Quad({x, height(x, z), z}, {x, height(x, z + 1), z + 1},
                {x + 1, height(x + 1, z + 1), z + 1}, {x + 1, height(x + 1, z), z}, {0, 1, 0});
  Build(hill);
  const Vector3 probes[] = {{0, 0, 0}, {3, 0, -4}, {-7, 0, 2}, {12, 0, 12}, {-25, 0, 30}};
  for (const Vector3& q : probes) {
    SCOPED_TRACE(testing::Message() << q.x << ", " << q.z);
    Vector3 p;
    ASSERT_TRUE(world_->SamplePosition({q.x, height(q.x, q.z), q.z}, 3, p));
    EXPECT_NEAR(p.y, height(p.x, p.z), 0.2f);
  }
  const NavAgentId agent = world_->AddAgent({}, {-20, 0, 0});
  world_->SetDestination(agent, {20, 0, 0});
  float worst = 0;
  for (int i = 0; i < 200; ++i) {
    world_->Update(kDt);
    const Vector3 p = world_->nextPosition(agent);
    worst = std::max(worst, std::abs(p.y - height(p.x, p.z)));
  }
  EXPECT_LT(worst, 0.2f);
  EXPECT_GT(world_->nextPosition(agent).x, 10);
}

TEST_F(NavWorldTest, AgentMovesToItsDestination) {
  Build(OpenPlane());
  NavAgentSettings s;
  s.speed = 8;
  s.acceleration = 16;
  const NavAgentId agent = world_->AddAgent(s, {-30, 0, -30});
  ASSERT_TRUE(world_->isOnNavMesh(agent));
  const Vector3 target{30, 0, 20};
  ASSERT_TRUE(world_->SetDestination(agent, target));
  EXPECT_TRUE(world_->pathPending(agent));
  float last = Flat(world_->nextPosition(agent), target);
  float topSpeed = 0;
  int frames = 0;
  const bool arrived = DriveTo(agent, target, 0.3f, 20, [&](Vector3 p) {
    const float d = Flat(p, target);
    EXPECT_LE(d, last + 1e-3f) << "frame " << frames;  // never moves away on an open plane
    last = d;
    topSpeed = std::max(topSpeed, glm::length(world_->velocity(agent)));
    ++frames;
  });
  EXPECT_TRUE(arrived);
  EXPECT_NEAR(topSpeed, s.speed, 0.2f);
  // Straight line of 78 m at 8 m/s, plus speeding up and braking.
  EXPECT_GT(frames * kDt, 78.1f / 8);
  EXPECT_LT(frames * kDt, 78.1f / 8 + 3);
  EXPECT_EQ(world_->pathStatus(agent), NavPathStatus::Complete);
  EXPECT_NEAR(Flat(world_->destination(agent), target), 0, 0.01f);
}

TEST_F(NavWorldTest, CornersStartAtTheAgentAndEndAtTheDestination) {
  Build(PlaneWithWall());
  const NavAgentId agent = world_->AddAgent({}, {5, 0, -20});
  const Vector3 target{-5, 0, 20};
  ASSERT_TRUE(world_->SetDestination(agent, target));
  std::vector<Vector3> corners;
  for (int frame = 0; frame < 120; ++frame) {
    world_->Update(kDt);
    world_->PathCorners(agent, corners);
    ASSERT_GE(corners.size(), 2u) << "frame " << frame;
    EXPECT_LT(Flat(corners.front(), world_->nextPosition(agent)), 0.01f) << "frame " << frame;
    EXPECT_LT(Flat(corners.back(), target), 0.1f) << "frame " << frame;
  }
  // Around the wall: some corner beyond its end.
  bool aroundTheEnd = false;
  for (const Vector3& c : corners) aroundTheEnd |= std::abs(c.x) > 30;
  EXPECT_TRUE(aroundTheEnd);
  float sum = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::length(corners[i] - corners[i - 1]);
  EXPECT_NEAR(world_->remainingDistance(agent), sum, 0.01f);
  EXPECT_TRUE(world_->hasPath(agent));
  world_->ResetPath(agent);
  world_->PathCorners(agent, corners);
  EXPECT_TRUE(corners.empty());
  EXPECT_FALSE(world_->hasPath(agent));
  EXPECT_EQ(world_->remainingDistance(agent), 0);
}

TEST_F(NavWorldTest, StoppingDistanceAndStop) {
  struct Case {
    float stoppingDistance;
  } cases[] = {{0}, {6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stoppingDistance);
    Build(OpenPlane());
    NavAgentSettings s;
    s.speed = 10;
    s.acceleration = 20;
    s.stoppingDistance = c.stoppingDistance;
    const NavAgentId agent = world_->AddAgent(s, {-30, 0, 0});
    const Vector3 target{30, 0, 0};
    world_->SetDestination(agent, target);
    Step(int(12 / kDt));
    const float rest = Flat(world_->nextPosition(agent), target);
    EXPECT_LT(glm::length(world_->velocity(agent)), 0.05f);
    // Braking from full speed takes v^2 / 2a = 2.5 m past the point where it starts.
    EXPECT_LE(rest, c.stoppingDistance + 0.3f);
    EXPECT_GE(rest, std::max(0.0f, c.stoppingDistance - 2.5f - 0.3f));
  }

  // A stopped agent brakes and stays; resumed, it goes on.
  Build(OpenPlane());
  const NavAgentId agent = world_->AddAgent({}, {-30, 0, 0});
  world_->SetDestination(agent, {30, 0, 0});
  Step(40);
  world_->SetStopped(agent, true);
  EXPECT_TRUE(world_->isStopped(agent));
  Step(80);
  const Vector3 held = world_->nextPosition(agent);
  EXPECT_LT(glm::length(world_->velocity(agent)), 0.01f);
  Step(40);
  EXPECT_LT(Flat(world_->nextPosition(agent), held), 0.01f);
  EXPECT_TRUE(world_->hasPath(agent));
  world_->SetStopped(agent, false);
  Step(40);
  EXPECT_GT(world_->nextPosition(agent).x, held.x + 3);
}

TEST_F(NavWorldTest, WarpTeleportsAndReplansFromThere) {
  Build(PlaneWithWall());
  const NavAgentId agent = world_->AddAgent({}, {-40, 0, -20});
  const Vector3 target{40, 0, 20};
  world_->SetDestination(agent, target);
  Step(40);
  ASSERT_GT(glm::length(world_->velocity(agent)), 1.0f);

  ASSERT_TRUE(world_->Warp(agent, {20, 0.5f, 30}));
  EXPECT_LT(Flat(world_->nextPosition(agent), {20, 0, 30}), 0.01f);
  EXPECT_NEAR(world_->nextPosition(agent).y, 0, 0.5f);
  EXPECT_EQ(world_->velocity(agent), Vector3(0));
  Step(1);
  std::vector<Vector3> corners;
  world_->PathCorners(agent, corners);
  ASSERT_EQ(corners.size(), 2u);  // same side of the wall now: straight on
  EXPECT_LT(Flat(corners.front(), world_->nextPosition(agent)), 0.01f);
  EXPECT_LT(Flat(corners.back(), target), 0.1f);
  EXPECT_TRUE(DriveTo(agent, target, 0.5f, 10));

  // Far off the mesh nothing happens.
  const Vector3 before = world_->nextPosition(agent);
  EXPECT_FALSE(world_->Warp(agent, {0, 0, 500}));
  EXPECT_EQ(world_->nextPosition(agent), before);
}

TEST_F(NavWorldTest, NextPositionMovesAlongTheSurfaceOrJumpsPastWalls) {
  Build(PlaneWithWall());
  const NavAgentId agent = world_->AddAgent({}, {0, 0, -20});
  const Vector3 target{0, 0, -40};
  world_->SetDestination(agent, target);
  Step(5);
  world_->SetNextPosition(agent, {3, 0, -18});
  EXPECT_LT(Flat(world_->nextPosition(agent), {3, 0, -18}), 0.01f);
  // Behind the wall: placed there all the same (nearest mesh point), path planned again.
  world_->SetNextPosition(agent, {0, 0, 10});
  EXPECT_LT(Flat(world_->nextPosition(agent), {0, 0, 10}), 0.01f);
  Step(2);
  std::vector<Vector3> corners;
  world_->PathCorners(agent, corners);
  ASSERT_GE(corners.size(), 3u);
  EXPECT_LT(Flat(corners.back(), target), 0.1f);
}

TEST_F(NavWorldTest, CarvingObstacleMakesAgentsGoAroundAndRemovalReopens) {
  Build(OpenPlane());
  const NavAgentId agent = world_->AddAgent({}, {0, 0, -40});
  const Vector3 target{0, 0, 40};
  world_->SetDestination(agent, target);
  Step(20);
  std::vector<Vector3> corners;
  world_->PathCorners(agent, corners);
  ASSERT_EQ(corners.size(), 2u);

  // A 40 m x 2 m barrier across the way.
  NavObstacleSettings barrier;
  barrier.shape = NavObstacleShape::Box;
  barrier.center = {0, 1, 0};
  barrier.halfExtents = {20, 1, 1};
  const NavObstacleId obstacle = world_->AddObstacle(barrier);
  ASSERT_TRUE(world_->IsValid(obstacle));
  EXPECT_FALSE(world_->isUpToDate());
  int frames = 0;
  while (!world_->isUpToDate() && frames < 100) {
    world_->Update(kDt);
    ++frames;
  }
  EXPECT_TRUE(world_->isObstacleCarved(obstacle));
  // Spread over frames: the barrier spans 4 tiles, rebuilt 4 per update at most.
  EXPECT_GE(frames, 1);
  Step(2);
  world_->PathCorners(agent, corners);
  ASSERT_GE(corners.size(), 3u);
  for (std::size_t i = 1; i < corners.size(); ++i)
    EXPECT_GE(SegmentDistanceToRect(corners[i - 1], corners[i], -20, -1, 20, 1), kClearance)
        << "leg " << i;
  float nearest = 1e9f;
  EXPECT_TRUE(DriveTo(agent, target, 0.5f, 30, [&](Vector3 p) {
    nearest = std::min(nearest, SegmentDistanceToRect(p, p, -20, -1, 20, 1));
  }));
  EXPECT_GE(nearest, kClearance);

  // Removed, the way is straight again.
  world_->RemoveObstacle(obstacle);
  EXPECT_FALSE(world_->IsValid(obstacle));
  Step(40);
  EXPECT_TRUE(world_->isUpToDate());
  EXPECT_EQ(world_->FindPath({0, 0, -40}, {0, 0, 40}, corners), NavPathStatus::Complete);
  EXPECT_EQ(corners.size(), 2u);
}

TEST_F(NavWorldTest, CarvingIsSpreadOverUpdates) {
  // Tiles are 32 m wide from x = -50: the barrier (grown to x in [-22, 22]) touches the three
  // tiles [-50, -18], [-18, 14] and [14, 46] of one row.
  struct Case {
    int rebuildsPerUpdate;
    int updates;
  } cases[] = {{1, 3}, {2, 2}, {4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rebuildsPerUpdate);
    NavigationWorldSettings ws;
    ws.maxTileRebuildsPerUpdate = c.rebuildsPerUpdate;
    Build(OpenPlane(), ws);
    NavObstacleSettings barrier;
    barrier.center = {0, 1, 0};
    barrier.halfExtents = {20, 1, 1};
    const NavObstacleId id = world_->AddObstacle(barrier);
    int updates = 0;
    while (!world_->isUpToDate() && updates < 10) {
      EXPECT_FALSE(world_->isObstacleCarved(id));
      world_->Update(kDt);
      ++updates;
    }
    EXPECT_EQ(updates, c.updates);
    EXPECT_TRUE(world_->isObstacleCarved(id));
  }
}

TEST_F(NavWorldTest, ObstacleYawFollowsTheEngineConvention) {
  // A box 20 m long along its own z. A positive yaw turns +z towards +x, so at 90 degrees it
  // lies along x.
  struct Case {
    float yaw;
    Vector3 carved;
    Vector3 open;
  } cases[] = {{0, {0, 0, 8}, {8, 0, 0}}, {90, {8, 0, 0}, {0, 0, 8}}, {45, {6, 0, 6}, {-6, 0, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    Build(OpenPlane());
    NavObstacleSettings box;
    box.center = {0, 1, 0};
    box.halfExtents = {0.5f, 1, 10};
    box.yaw = c.yaw;
    world_->AddObstacle(box);
    Step(20);
    ASSERT_TRUE(world_->isUpToDate());
    Vector3 p;
    EXPECT_FALSE(world_->SamplePosition(c.carved, 0.5f, p));
    EXPECT_TRUE(world_->SamplePosition(c.open, 0.5f, p));
  }
}

TEST_F(NavWorldTest, CylinderObstacleCarvesItsGrownCircle) {
  Build(OpenPlane());
  NavObstacleSettings post;
  post.shape = NavObstacleShape::Cylinder;
  post.center = {10, 1, 10};
  post.radius = 2;
  post.height = 2;
  const NavObstacleId id = world_->AddObstacle(post);
  Step(10);
  ASSERT_TRUE(world_->isObstacleCarved(id));
  Vector3 p;
  // Grown by the 2 m agent radius: nothing within 4 m of the centre, ground at 5 m.
  EXPECT_FALSE(world_->SamplePosition({13.5f, 0, 10}, 0.3f, p));
  EXPECT_TRUE(world_->SamplePosition({15.2f, 0, 10}, 0.3f, p));
  // Moved: the old place opens, the new one closes.
  post.center = {-10, 1, -10};
  world_->SetObstacle(id, post);
  EXPECT_FALSE(world_->isObstacleCarved(id));
  Step(10);
  EXPECT_TRUE(world_->isObstacleCarved(id));
  EXPECT_TRUE(world_->SamplePosition({13.5f, 0, 10}, 0.3f, p));
  EXPECT_FALSE(world_->SamplePosition({-13.5f, 0, -10}, 0.3f, p));
}

TEST_F(NavWorldTest, AgentInsideANewCarveIsPutBackOnTheMesh) {
  Build(OpenPlane());
  const NavAgentId agent = world_->AddAgent({}, {0, 0, 0});
  NavObstacleSettings post;
  post.shape = NavObstacleShape::Cylinder;
  post.center = {0, 1, 0};
  post.radius = 1;
  world_->AddObstacle(post);
  Step(10);
  EXPECT_TRUE(world_->isOnNavMesh(agent));
  EXPECT_GT(Flat(world_->nextPosition(agent), {0, 0, 0}), 2.5f);
  EXPECT_TRUE(world_->SetDestination(agent, {30, 0, 0}));
  EXPECT_TRUE(DriveTo(agent, {30, 0, 0}, 0.5f, 10));
}

TEST_F(NavWorldTest, WithoutAMeshAgentsLogOneErrorAndStandStill) {
  log::SetEchoToStderr(false);
  log::Capture capture;
  NavigationWorld world;
  const NavAgentId agent = world.AddAgent({.name = "Tank_A"}, {1, 2, 3});
  ASSERT_TRUE(world.IsValid(agent));
  EXPECT_EQ(capture.Count(log::Level::Error), 1);
  EXPECT_TRUE(capture.Contains("Tank_A"));
  EXPECT_TRUE(capture.Contains("without a navigation mesh"));
  EXPECT_FALSE(world.SetDestination(agent, {10, 0, 10}));
  for (int i = 0; i < 40; ++i) world.Update(kDt);
  EXPECT_EQ(world.nextPosition(agent), Vector3(1, 2, 3));
  EXPECT_EQ(world.velocity(agent), Vector3(0));
  std::vector<Vector3> corners;
  world.PathCorners(agent, corners);
  EXPECT_TRUE(corners.empty());
  EXPECT_FALSE(world.isOnNavMesh(agent));
  EXPECT_EQ(capture.Count(log::Level::Error), 1);
  log::SetEchoToStderr(true);

  // Once a mesh arrives the agent takes its place and heads for the destination it was given.
  const Soup soup = OpenPlane();
  ASSERT_TRUE(world.BuildFromTriangles(soup.vertices, soup.indices, {}));
  EXPECT_TRUE(world.isOnNavMesh(agent));
  for (int i = 0; i < 200; ++i) world.Update(kDt);
  EXPECT_LT(Flat(world.nextPosition(agent), {10, 0, 10}), 0.5f);
}

TEST_F(NavWorldTest, HandlesGoStaleAndThePoolIsBounded) {
  NavigationWorldSettings ws;
  ws.maxAgents = 2;
  Build(OpenPlane(), ws);
  const NavAgentId a = world_->AddAgent({}, {0, 0, 0});
  const NavAgentId b = world_->AddAgent({}, {10, 0, 0});
  log::SetEchoToStderr(false);
  {
    log::Capture capture;
    EXPECT_FALSE(world_->AddAgent({.name = "third"}, {20, 0, 0}));
    EXPECT_TRUE(capture.Contains("all 2 agent slots"));
  }
  log::SetEchoToStderr(true);
  world_->RemoveAgent(a);
  EXPECT_FALSE(world_->IsValid(a));
  EXPECT_FALSE(world_->SetDestination(a, {5, 0, 5}));
  EXPECT_EQ(world_->nextPosition(a), Vector3(0));
  const NavAgentId c = world_->AddAgent({}, {-10, 0, 0});
  EXPECT_TRUE(world_->IsValid(c));
  EXPECT_FALSE(world_->IsValid(a));  // same slot, newer generation
  EXPECT_NE(a, c);
  EXPECT_TRUE(world_->IsValid(b));
  EXPECT_LT(Flat(world_->nextPosition(c), {-10, 0, 0}), 0.01f);
}

TEST_F(NavWorldTest, CrowdAgentsAvoidEachOther) {
  Build(OpenPlane());
  NavAgentSettings s;
  s.radius = 1.5f;
  const NavAgentId a = world_->AddAgent(s, {-30, 0, 0});
  const NavAgentId b = world_->AddAgent(s, {30, 0, 0});
  world_->SetDestination(a, {30, 0, 0});
  world_->SetDestination(b, {-30, 0, 0});
  float closest = 1e9f;
  for (int i = 0; i < int(12 / kDt); ++i) {
    world_->Update(kDt);
    closest = std::min(closest, Flat(world_->nextPosition(a), world_->nextPosition(b)));
  }
  EXPECT_GT(closest, 2 * s.radius * 0.8f);
  EXPECT_LT(Flat(world_->nextPosition(a), {30, 0, 0}), 1.0f);
  EXPECT_LT(Flat(world_->nextPosition(b), {-30, 0, 0}), 1.0f);
}

}  // namespace
}  // namespace tb
