// Waypoints and patrol, the agent leash and the driving target, on a real navigation mesh.
#include <gtest/gtest.h>

#include <set>

#include "AiFixture.h"
#include "ai/Wheel_Control_Input_99_AI_CS.h"
#include "platform/log/Log.h"

namespace tb {
namespace {

class Patrol : public test::AiFixture {
 protected:
  Patrol() { BuildNavMesh(); }

  Vector3 Destination(const test::AiTank& t) const { return t.ai->navAgent->destination(); }
  Vector3 WayPointPosition(const test::AiTank& t, int i) const { return t.ai->wayPoints[size_t(i)]->position(); }
};

TEST_F(Patrol, InOrderVisitsEachWaypointInTurnAndSendsTheAgentThere) {
  const std::vector<Vector3> points = {{0, 0, 0}, {30, 0, 30}, {-30, 0, 30}};
  test::AiTank t = MakeAiTank("Tank", {0, 0, -40}, 1);
  t.ai->waypointPack = MakeWaypointPack(points);
  t.ai->patrolType = 0;
  Step(1);
  ASSERT_EQ(t.ai->wayPoints.size(), 3u);
  ASSERT_TRUE(t.ai->navAgent);
  std::vector<int> order = {t.ai->nextWayPoint};
  for (int visit = 0; visit < 4; ++visit) {
    const int next = t.ai->nextWayPoint;
    EXPECT_LT(Flat(Destination(t), points[size_t(next)]), 0.5f) << "visit " << visit;
    Step(10);
    EXPECT_EQ(t.ai->nextWayPoint, next) << "not reached yet";
    t.Place(points[size_t(next)]);
    Step(1);
    order.push_back(t.ai->nextWayPoint);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(Patrol, RandomPatrolMayPickTheSameWaypointTwiceInARow) {
  test::AiTank t = MakeAiTank("Tank", {0, 0, -40}, 1);
  t.ai->waypointPack = MakeWaypointPack({{0, 0, 0}, {30, 0, 30}, {-30, 0, 30}});
  t.ai->patrolType = 1;
  Step(1);
  std::set<int> seen;
  int repeats = 0;
  int previous = t.ai->nextWayPoint;
  for (int i = 0; i < 60; ++i) {
    t.ai->Update_Next_WayPoint();
    const int next = t.ai->nextWayPoint;
    ASSERT_GE(next, 0);
    ASSERT_LT(next, 3);
    seen.insert(next);
    repeats += next == previous;
    previous = next;
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_GT(repeats, 0);
}

TEST_F(Patrol, OneWaypointDrivesThereThenStaysFacingItsLookAtPoint) {
  // The waypoint faces +x: the tank waits there looking 100 m along +x.
  GameObject* pack = MakeWaypointPack({{0, 0, 0}}, 90);
  test::AiTank t = MakeAiTank("Tank", {0, 0, -30}, 1);
  t.ai->waypointPack = pack;
  StepSeconds(0.5f);
  EXPECT_FALSE(t.ai->isStaying);
  EXPECT_GT(t.ai->drivingTargetDistance, 0);
  EXPECT_GT(t.ai->speedOrder, 0);

  t.Place({0, 0, -3});  // inside the 5 m radius, still facing +z
  Step(1);
  EXPECT_TRUE(t.ai->isStaying);
  EXPECT_LT(glm::length(t.ai->lookAtPosition - Vector3(100, 0, 0)), 1e-3f);
  EXPECT_EQ(t.ai->drivingTargetDistance, 0);
  EXPECT_EQ(t.ai->speedOrder, 0);
  EXPECT_EQ(t.ai->turnOrder, 1);  // the look-at point is about 90 degrees to the right: pivot

  t.Place({0, 0, -3}, 90);  // turned to face it
  Step(1);
  EXPECT_EQ(t.ai->turnOrder, 0);
  EXPECT_EQ(t.ai->speedOrder, 0);

  t.Place({0, 0, -9.5f}, 90);  // pushed away, but within radius + 5
  Step(1);
  EXPECT_TRUE(t.ai->isStaying);
  EXPECT_EQ(t.ai->speedOrder, 0);

  t.Place({0, 0, -11}, 90);  // farther than radius + 5: drives back
  Step(1);
  EXPECT_FALSE(t.ai->isStaying);
  StepSeconds(0.5f);
  EXPECT_GT(t.ai->drivingTargetDistance, 0);
}

TEST_F(Patrol, WithoutAPackTheTankGetsOneWaypointWhereItStartedAndStays) {
  test::AiTank t = MakeAiTank("Tank", {20, 0, 10}, 1, 45);
  Step(1);
  ASSERT_EQ(t.ai->wayPoints.size(), 1u);
  Transform* point = t.ai->wayPoints[0].get();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->gameObject().name(), "Waypoint (1)");
  EXPECT_EQ(point->parent(), &t.root->transform());
  EXPECT_LT(glm::length(point->position() - t.ai->transform().position()), 1e-4f);
  Step(2);
  EXPECT_TRUE(t.ai->isStaying);
  EXPECT_EQ(t.ai->speedOrder, 0);
  EXPECT_EQ(t.ai->turnOrder, 0);  // it already faces along the waypoint's forward axis
}

TEST_F(Patrol, AgentIsLeashedToTheTank) {
  test::AiTank t = MakeAiTank("Tank", {0, 0, 0}, 1);
  t.ai->waypointPack = MakeWaypointPack({{0, 0, 80}, {0, 0, -80}});
  t.ai->patrolType = 0;
  Step(1);
  NavMeshAgent* agent = t.ai->navAgent.get();
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->acceleration(), 120);
  // The agent sits below the hull of the tank (a child of the tank root, not of the hull).
  EXPECT_EQ(agent->transform().parent(), &t.root->transform());

  // A standing tank: the agent runs ahead at 64 * (1 - d / 5) and stops 5 m ahead.
  for (int frame = 0; frame < 40; ++frame) {
    const float d = glm::length(agent->nextPosition() - t.ai->transform().position());
    Step(1);
    ASSERT_NEAR(agent->speed(), 64 * (1 - std::min(d / 5, 1.0f)), 1e-3f) << "frame " << frame;
  }
  // It brakes from there (the crowd's acceleration lets it run on a little).
  EXPECT_GT(Flat(agent->nextPosition(), t.ai->transform().position()), 4.5f);
  EXPECT_LT(Flat(agent->nextPosition(), t.ai->transform().position()), 7.0f);
  EXPECT_EQ(agent->speed(), 0);

  // Farther than agentDistance + agentAdditionalDistance (15 m): pulled back in the same frame.
  agent->Warp({0, 0, 40});
  Step(1);
  EXPECT_LT(Flat(agent->nextPosition(), t.ai->transform().position()), 2.0f);
}

TEST_F(Patrol, DrivingTargetComesFromTheAgentAndItsNextCorner) {
  // A wall the path must go round: a hole in the mesh from x -40..10 at z 20..24.
  BuildNavMesh({Vector4(-40, 20, 10, 24)});
  test::AiTank t = MakeAiTank("Tank", {0, 0, 0}, 1);
  t.ai->waypointPack = MakeWaypointPack({{0, 0, 50}, {0, 0, -80}});
  t.ai->patrolType = 0;
  StepSeconds(0.5f);
  const std::vector<Vector3>& corners = t.ai->navAgent->pathCorners();
  ASSERT_GE(corners.size(), 3u);
  const Vector3 here = t.ai->transform().position();
  EXPECT_NEAR(t.ai->drivingTargetDistance, glm::length(corners[1] - here), 0.5f);
  // The path turns at the wall's end: neither straight on nor back.
  EXPECT_GT(t.ai->drivingNextCornerAngle, 10);
  EXPECT_LT(t.ai->drivingNextCornerAngle, 170);
  // The tank steers at the agent (ahead and to the right, round the wall's east end).
  EXPECT_GT(t.ai->Calculate_2D_Angle(t.ai->navAgent->nextPosition()), 0);
}

TEST_F(Patrol, TheDriveTakesTheAiOrdersThroughItsAiInput) {
  test::AiTank t = MakeAiTank("Tank", {0, 0, 0}, 1);
  t.ai->waypointPack = MakeWaypointPack({{60, 0, 60}, {-60, 0, 60}});
  t.ai->patrolType = 0;
  StepSeconds(0.5f);
  ASSERT_NE(t.hull->GetComponent<Wheel_Control_Input_99_AI_CS>(), nullptr);
  EXPECT_GT(std::fabs(t.ai->turnOrder) + t.ai->speedOrder, 0);
  // The drive reads the orders of the previous frame's AI step (its update runs first).
  const Vector2 orders(t.ai->turnOrder, t.ai->speedOrder);
  Step(1);
  EXPECT_EQ(t.drive->moveAxis.y, orders.y);
  // The drive clamps the steering it was given, never its direction.
  EXPECT_EQ(t.drive->moveAxis.x > 0, orders.x > 0);
  EXPECT_EQ(t.drive->moveAxis.x < 0, orders.x < 0);
}

TEST_F(Patrol, PauseStopsTheAiAndDestructionRemovesItWithItsAgent) {
  test::AiTank t = MakeAiTank("Tank", {0, 0, 0}, 1);
  t.ai->waypointPack = MakeWaypointPack({{0, 0, 60}, {0, 0, -60}});
  StepSeconds(0.5f);
  const Ref<NavMeshAgent> agent = t.ai->navAgent;
  ASSERT_TRUE(agent);
  t.root->BroadcastMessage("Pause", true);
  EXPECT_FALSE(t.ai->enabled());
  EXPECT_FALSE(t.hand->enabled());
  const float count = t.ai->updateDestinationCount;
  Step(10);
  EXPECT_EQ(t.ai->updateDestinationCount, count);  // no per-frame work while paused
  t.root->BroadcastMessage("Pause", false);
  EXPECT_TRUE(t.ai->enabled());
  EXPECT_TRUE(t.hand->enabled());

  const Ref<AI_Control_CS> ai = t.ai;
  const Ref<AI_Hand_Control_CS> hand = t.hand;
  t.root->BroadcastMessage("Destroyed_Linkage");
  Step(1);
  EXPECT_FALSE(ai);
  EXPECT_FALSE(hand);  // below the AI object
  EXPECT_FALSE(agent);
  EXPECT_EQ(t.hull->Find("AI"), nullptr);
  EXPECT_EQ(navigation_->agentCount(), 0u);
}

TEST_F(Patrol, MissingAgentTemplateRemovesTheAiAndTheTankStands) {
  log::SetEchoToStderr(false);
  log::Capture capture;
  test::AiTank t = MakeAiTank("Tank", {0, 0, 0}, 1);
  t.ai->navMeshAgentPrefab = Prefab();
  Step(2);
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("'Nav Mesh Agent Prefab' is not assigned."));
  EXPECT_TRUE(capture.Contains("Tank/MainBody/AI"));
  EXPECT_EQ(t.hull->GetComponentInChildren<AI_Control_CS>(), nullptr);
  EXPECT_EQ(t.drive->moveAxis, Vector2(0, 0));
}

}  // namespace
}  // namespace tb
