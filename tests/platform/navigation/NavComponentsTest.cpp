// NavMeshAgent and NavMeshObstacle components in a headless world with a NavigationSystem.
#include <gtest/gtest.h>

#include <vector>

#include "NavTestGeometry.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationSystem.h"
#include "support/WorldFixture.h"

namespace tb {
namespace {

using navtest::Flat;
using navtest::SegmentDistanceToRect;
using navtest::Soup;

Soup Ground() {
  Soup s;
  s.Plane(-50, -50, 50, 50, 0, 5);
  return s;
}

// Installs a navigation system in the fixture's world before each test but leaves the mesh to the
// test, since some tests need agents that exist before any ground does.
class NavComponentsTest : public test::WorldFixture {
 protected:
  NavComponentsTest() : system_(NavigationSystem::Install(world())) {}
  // The time scale is static and outlives the test. Restoring it here also covers a test that ends
  // early while time is paused.
  ~NavComponentsTest() override { Time::SetTimeScale(1); }

  void BuildGround() {
    const Soup g = Ground();
    // A fatal assertion leaves only this helper; the calling test goes on after the failure is
    // recorded.
    ASSERT_TRUE(system_.BuildFromTriangles(g.vertices, g.indices, {}));
  }
  NavMeshAgent* MakeAgent(const char* name, Vector3 at) {
    GameObject* go = Make(name);
    // Placed before the component is added, so the agent first sees the object where it is meant
    // to stand.
    go->transform().SetPosition(at);
    return go->AddComponent<NavMeshAgent>();
  }

  NavigationSystem& system_;
};

TEST_F(NavComponentsTest, ObjectFollowsItsAgentToTheDestination) {
  BuildGround();
  NavMeshAgent* agent = MakeAgent("Agent", {-20, 0.7f, 0});
  Step(1);
  ASSERT_TRUE(agent->isOnNavMesh());
  // Put onto the mesh surface at once.
  EXPECT_LT(glm::length(agent->transform().position() - agent->nextPosition()), 1e-4f);
  agent->SetSpeed(8);
  ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
  Step(40);
  const Vector3 moving = agent->transform().position();
  EXPECT_GT(moving.x, -18);
  EXPECT_LT(glm::length(moving - agent->nextPosition()), 1e-4f);
  // Turned to face its way (+x is a yaw of 90 degrees).
  EXPECT_NEAR(agent->transform().eulerAngles().y, 90, 2);
  const std::vector<Vector3>& corners = agent->pathCorners();
  // On open ground the path is one straight leg, so the corners are just the agent's present place
  // and the destination.
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_LT(Flat(corners.front(), moving), 1e-3f);
  EXPECT_LT(Flat(corners.back(), {20, 0, 0}), 0.1f);
  StepSeconds(6);
  EXPECT_LT(Flat(agent->transform().position(), {20, 0, 0}), 0.5f);
}

TEST_F(NavComponentsTest, MeshBuiltWhenTheSceneHasLoadedServesAgentsMadeDuringTheLoad) {
  int calls = 0;
  system_.SetGroundProvider([&](int sceneId, NavMeshGround& out) {
    ++calls;
    EXPECT_EQ(sceneId, world().activeSceneId());
    const Soup g = Ground();
    out.vertices = g.vertices;
    out.indices = g.indices;
    return true;
  });
  log::Capture capture;
  // The batch holds back the component callbacks until EndBatch, as happens to objects created
  // while a scene is loading.
  world().BeginBatch();
  NavMeshAgent* agent = MakeAgent("Tank/Agent", {5, 0, 5});
  world().EndBatch();  // Awake, OnEnable: no mesh yet
  EXPECT_FALSE(agent->id());
  // This makes the system ask the provider for ground and build the mesh. It has to come before
  // the first frame, in which the agent gets its second chance to join.
  world().NotifySceneLoaded(world().activeSceneId());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(system_.navigation().hasNavMesh());
  Step(1);  // Start
  EXPECT_TRUE(agent->isOnNavMesh());
  // Finding no mesh in OnEnable is not reported here, because one exists by the time Start runs.
  EXPECT_EQ(capture.Count(log::Level::Error), 0);
  EXPECT_EQ(system_.agentCount(), 1u);

  // Unloading the scene drops its mesh.
  world().UnloadScene(world().activeSceneId());
  EXPECT_FALSE(system_.navigation().hasNavMesh());
  EXPECT_EQ(system_.agentCount(), 0u);
}

TEST_F(NavComponentsTest, SceneWithoutGroundLogsOneErrorPerAgentAndTheyStandStill) {
  system_.SetGroundProvider([](int, NavMeshGround&) { return false; });
  // The error is expected, so it is kept out of the test output. The setting is global and is
  // switched back on at the end.
  log::SetEchoToStderr(false);
  log::Capture capture;
  NavMeshAgent* agent = MakeAgent("Lonely", {3, 0, 4});
  world().NotifySceneLoaded(world().activeSceneId());
  Step(1);
  EXPECT_EQ(capture.Count(log::Level::Error), 1);
  EXPECT_TRUE(capture.Contains("Lonely"));
  EXPECT_FALSE(agent->SetDestination({10, 0, 10}));
  StepSeconds(2);
  // Exact equality: without a mesh the object is neither moved nor snapped to a surface.
  EXPECT_EQ(agent->transform().position(), Vector3(3, 0, 4));
  EXPECT_TRUE(agent->pathCorners().empty());
  // Still one after two more seconds, so the error is not repeated every frame.
  EXPECT_EQ(capture.Count(log::Level::Error), 1);
  log::SetEchoToStderr(true);
}

TEST_F(NavComponentsTest, MovingTheObjectByCodeTeleportsTheAgent) {
  BuildGround();
  NavMeshAgent* agent = MakeAgent("Agent", {0, 0, 0});
  Step(1);
  agent->SetDestination({30, 0, 30});
  Step(10);
  // Only the transform is changed; the agent has to notice the difference in the next frame. The
  // destination is not set again, so the arrival checked below shows that it survives the jump.
  agent->transform().SetPosition({-30, 0, -10});
  Step(1);
  // Teleported, then moved one frame from there.
  EXPECT_LT(Flat(agent->nextPosition(), {-30, 0, -10}), 0.5f);
  EXPECT_LT(glm::length(agent->transform().position() - agent->nextPosition()), 1e-4f);
  StepSeconds(10);
  EXPECT_LT(Flat(agent->transform().position(), {30, 0, 30}), 0.5f);
}

TEST_F(NavComponentsTest, NextPositionAndWarpMoveTheObjectAtOnce) {
  BuildGround();
  NavMeshAgent* agent = MakeAgent("Agent", {0, 0, 0});
  Step(1);
  agent->SetNextPosition({2, 0, 1});
  // No frame has run since the call, so the transform must have been written by the call itself.
  EXPECT_LT(Flat(agent->transform().position(), {2, 0, 1}), 1e-3f);
  EXPECT_TRUE(agent->Warp({-25, 0, 25}));
  EXPECT_LT(Flat(agent->transform().position(), {-25, 0, 25}), 1e-3f);
  // The ground ends at z = 50, so no mesh point is near. The warp is refused and the object keeps
  // its place.
  EXPECT_FALSE(agent->Warp({0, 0, 900}));
  EXPECT_LT(Flat(agent->transform().position(), {-25, 0, 25}), 1e-3f);
}

TEST_F(NavComponentsTest, PausedAgentsStandAndDisabledOnesLeaveTheCrowd) {
  BuildGround();
  NavMeshAgent* agent = MakeAgent("Agent", {-20, 0, 0});
  Step(1);
  agent->SetDestination({20, 0, 0});
  Step(20);
  Time::SetTimeScale(0);
  const Vector3 held = agent->transform().position();
  Step(40);
  // Frames still run at time scale 0 but must not move the object at all, hence the exact
  // comparison.
  EXPECT_EQ(agent->transform().position(), held);
  Time::SetTimeScale(1);
  Step(10);
  EXPECT_GT(agent->transform().position().x, held.x);

  // Copied first because disabling clears the component's own id; the copy shows that the old
  // handle no longer finds an agent.
  const NavAgentId id = agent->id();
  ASSERT_TRUE(system_.navigation().IsValid(id));
  agent->SetEnabled(false);
  EXPECT_FALSE(system_.navigation().IsValid(id));
  EXPECT_FALSE(agent->id());
  agent->SetEnabled(true);
  // Enabling puts the agent back on the mesh within the call, without waiting for a frame.
  EXPECT_TRUE(agent->isOnNavMesh());
  Destroy(agent->gameObject());
  Step(1);
  EXPECT_EQ(system_.agentCount(), 0u);
}

TEST_F(NavComponentsTest, ObstacleObjectCarvesWhereItStandsAndUntilItIsRemoved) {
  BuildGround();
  GameObject* wall = Make("Wall");
  wall->transform().SetPosition({0, 1, 0});
  NavMeshObstacle* obstacle = wall->AddComponent<NavMeshObstacle>();
  // The size is in full extents: x from -20 to 20 and z from -1 to 1, the rectangle used in the
  // distance check below.
  obstacle->SetSize({40, 2, 2});
  // Carving is done by later updates and not by the call, so a few frames must pass before the
  // mesh is queried.
  Step(5);
  ASSERT_TRUE(obstacle->isCarved());
  std::vector<Vector3> corners;
  NavigationWorld& nav = system_.navigation();
  ASSERT_EQ(nav.FindPath({0, 0, -30}, {0, 0, 30}, corners), NavPathStatus::Complete);
  ASSERT_GE(corners.size(), 3u);
  // 1.4 m is the 2 m agent radius less a 0.5 m voxel and 0.1 m of slack.
  for (std::size_t i = 1; i < corners.size(); ++i)
    EXPECT_GE(SegmentDistanceToRect(corners[i - 1], corners[i], -20, -1, 20, 1), 1.4f);

  // Turned a quarter by its parent: the carve turns with it.
  GameObject* base = Make("Base");
  wall->transform().SetParent(&base->transform());
  // Only the parent turns while the obstacle's local pose stays the same, so the change shows only
  // in its world pose.
  base->transform().SetEulerAngles({0, 90, 0});
  Step(5);
  EXPECT_TRUE(obstacle->isCarved());
  EXPECT_NEAR(obstacle->worldShape().yaw, 90, 0.01f);
  Vector3 p;
  // The long side now lies along z: (10, 0, 0), covered before the turn, is open, and (0, 0, 10)
  // is blocked.
  EXPECT_TRUE(nav.SamplePosition({10, 0, 0}, 0.3f, p));
  EXPECT_FALSE(nav.SamplePosition({0, 0, 10}, 0.3f, p));

  // A move under the threshold keeps the carve; removal reopens the ground.
  obstacle->SetCarvingMoveThreshold(0.5f);
  base->transform().SetPosition({0.2f, 0, 0});
  Step(1);
  EXPECT_TRUE(obstacle->isCarved());
  // The reported shape follows the object at once even though the carved hole stays where it was.
  EXPECT_NEAR(obstacle->worldShape().center.x, 0.2f, 1e-4f);
  Destroy(*wall);
  Step(5);
  EXPECT_TRUE(nav.SamplePosition({0, 0, 10}, 0.3f, p));
  EXPECT_EQ(system_.obstacleCount(), 0u);
}

TEST_F(NavComponentsTest, CapsuleObstacleDroppedInFrontOfAnAgentMakesItGoAround) {
  BuildGround();
  NavMeshAgent* agent = MakeAgent("Agent", {0, 0, -30});
  Step(1);
  agent->SetDestination({0, 0, 30});
  Step(10);
  // Makes sure the route was straight before the obstacle, so the extra corner later can only come
  // from it.
  ASSERT_EQ(agent->pathCorners().size(), 2u);
  GameObject* post = Make("EscapeObstacle");
  post->transform().SetPosition({0, 1, 0});
  NavMeshObstacle* obstacle = post->AddComponent<NavMeshObstacle>();
  obstacle->SetShape(NavMeshObstacle::Capsule);
  obstacle->SetRadius(4);
  Step(5);
  ASSERT_TRUE(obstacle->isCarved());
  // No new destination was set: the agent replans by itself when the mesh under its path changes.
  EXPECT_GE(agent->pathCorners().size(), 3u);
  float nearest = 1e9f;
  for (int i = 0; i < 400; ++i) {
    Step(1);
    nearest = std::min(nearest, Flat(agent->transform().position(), {0, 0, 0}));
  }
  // The carve reaches 4 m plus the 2 m agent radius, and 0.6 m is allowed for voxels and slack, so
  // the agent must stay more than 5.4 m from the centre.
  EXPECT_GT(nearest, 4 + 2 - 0.6f);
  EXPECT_LT(Flat(agent->transform().position(), {0, 0, 30}), 0.5f);
}

}  // namespace
}  // namespace tb
