// The hand (bumper trigger) and the escape from being stuck.
#include <gtest/gtest.h>

#include "AiFixture.h"
#include "platform/navigation/NavMeshObstacle.h"

namespace tb {
namespace {

class Stuck : public test::AiFixture {
 protected:
  Stuck() { BuildNavMesh(); }

  // A patrolling tank at the origin facing +z, three waypoints far ahead, visited in order.
  test::AiTank MakePatroller(bool withObstacle = true) {
    test::AiTank t = MakeAiTank("Tank", {0, 0, 0}, 1);
    t.ai->waypointPack = MakeWaypointPack({{0, 0, 90}, {60, 0, 90}, {-60, 0, 90}});
    t.ai->patrolType = 0;
    if (withObstacle) t.ai->obstaclePrefab = test::ObstacleTemplate();
    return t;
  }
  // A body (kinematic, so nothing pushes it) across the hand's back edge, 3.6 m ahead of the hull.
  GameObject* MakeBlocker() {
    GameObject* block = Make("Blocker");
    block->transform().SetPosition({0, 1.0f, 4.4f});
    block->AddComponent<Rigidbody>()->SetIsKinematic(true);
    block->AddComponent<BoxCollider>()->SetSize({3, 2, 2});
    return block;
  }
  int Obstacles() { return int(world().FindObjectsOfType<NavMeshObstacle>().size()); }
};

TEST_F(Stuck, HandIsAnInvisibleTriggerThatStretchesWithTheSpeed) {
  test::AiTank t = MakePatroller();
  Step(1);
  EXPECT_EQ(t.hand->gameObject().layer(), 2);
  EXPECT_TRUE(t.hand->GetComponent<Collider>()->isTrigger());
  EXPECT_FLOAT_EQ(t.hand->maxScale, 8);
  EXPECT_FLOAT_EQ(t.hand->initialPosZ, 3.6f);
  struct {
    float speed, length;
  } cases[] = {{8, 8}, {4, 2}, {12, 8}, {0, AI_Hand_Control_CS::minLength}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    t.drive->currentVelocityMag = c.speed;
    t.hand->Control_Scale();
    EXPECT_FLOAT_EQ(t.hand->transform().localScale().z, c.length);
    EXPECT_FLOAT_EQ(t.hand->transform().localPosition().z, 3.6f + 0.5f * c.length);  // back edge stays
    EXPECT_FLOAT_EQ(t.hand->transform().localScale().x, 1);
  }
}

TEST_F(Stuck, TwoSecondsOfContactStopTheTankThenEscape) {
  test::AiTank t = MakePatroller();
  StepSeconds(0.5f);
  ASSERT_EQ(t.ai->nextWayPoint, 0);
  ASSERT_GT(t.ai->speedOrder, 0);
  MakeBlocker();
  StepSeconds(0.1f);
  EXPECT_TRUE(t.hand->isTouching);
  EXPECT_TRUE(t.hand->isWorking);
  EXPECT_EQ(t.ai->speedOrder, 0);  // held back by the brake
  StepSeconds(1.8f);
  EXPECT_EQ(t.ai->nextWayPoint, 0);
  EXPECT_EQ(Obstacles(), 0);
  StepSeconds(0.3f);
  // One escape: either the next waypoint or an obstacle where the tank stands.
  EXPECT_EQ(int(t.ai->nextWayPoint != 0) + Obstacles(), 1);
  EXPECT_TRUE(t.hand->isWorking);  // the brake stays on while the contact lasts
  EXPECT_EQ(t.ai->speedOrder, 0);
}

TEST_F(Stuck, BrakeReleasesAfterAsLongAsTheContactLasted) {
  test::AiTank t = MakePatroller();
  Step(1);
  GameObject* block = MakeBlocker();
  StepSeconds(1.0f);
  ASSERT_TRUE(t.hand->isWorking);
  const float contact = t.hand->touchCount;
  EXPECT_NEAR(contact, 0.95f, 0.06f);
  Destroy(block);
  StepSeconds(contact - 0.15f);
  EXPECT_FALSE(t.hand->isTouching);
  EXPECT_TRUE(t.hand->isWorking);
  StepSeconds(0.25f);
  EXPECT_FALSE(t.hand->isWorking);
  EXPECT_EQ(t.hand->touchCount, 0);
  StepSeconds(0.5f);
  EXPECT_GT(t.ai->speedOrder, 0);
}

TEST_F(Stuck, HandThatShrinksAwayFromABodyLetsGo) {
  test::AiTank t = MakePatroller();
  Step(1);
  // A body that only a hand stretched by more than about 6 m/s reaches.
  GameObject* block = Make("FarBlocker");
  block->transform().SetPosition({0, 1.0f, 10});
  block->AddComponent<Rigidbody>()->SetIsKinematic(true);
  block->AddComponent<BoxCollider>()->SetSize({3, 2, 1});
  for (int i = 1; i <= 4; ++i) {  // 8 m/s for a moment
    t.body->MovePosition({0, 0, 0.2f * float(i)});
    Step(1);
  }
  ASSERT_GT(t.drive->currentVelocityMag, 7);
  ASSERT_TRUE(t.hand->isTouching);
  ASSERT_TRUE(t.hand->isWorking);
  // Standing, the hand is a sliver at the hull's nose, 8 m short of the body: the contact ends
  // in the next step, and the brake lets go after as long as the contact lasted.
  Step(2);
  EXPECT_LT(t.drive->currentVelocityMag, 0.01f);
  EXPECT_FALSE(t.hand->isTouching);
  EXPECT_TRUE(t.hand->isWorking);
  StepSeconds(0.2f);
  EXPECT_FALSE(t.hand->isWorking);
}

TEST_F(Stuck, NoSecondObstacleWithinTwentySeconds) {
  test::AiTank t = MakePatroller();
  Step(1);
  // Patrol: each escape either places an obstacle (one chance in three) or takes the next
  // waypoint; once an obstacle is down, only waypoints for 20 s.
  int calls = 0;
  while (Obstacles() == 0 && calls < 50) {
    t.ai->Escape_From_Stuck();
    ++calls;
  }
  ASSERT_EQ(Obstacles(), 1);
  EXPECT_TRUE(t.ai->isEscapingFromStuck);
  NavMeshObstacle* obstacle = world().FindObjectOfType<NavMeshObstacle>();
  EXPECT_LT(Flat(obstacle->transform().position(), t.ai->transform().position()), 1e-3f);
  EXPECT_EQ(obstacle->transform().parent(), nullptr);
  for (int i = 0; i < 38; ++i) {
    const int before = t.ai->nextWayPoint;
    t.ai->Escape_From_Stuck();
    EXPECT_EQ(t.ai->nextWayPoint, (before + 1) % 3);
    StepSeconds(0.5f);
  }
  EXPECT_EQ(Obstacles(), 1);
  // The attack state (without breakthrough) never takes a waypoint; it too places nothing while
  // the flag is up.
  t.ai->actionType = 1;
  const int waypoint = t.ai->nextWayPoint;
  for (int i = 0; i < 20; ++i) t.ai->Escape_From_Stuck();
  EXPECT_EQ(t.ai->nextWayPoint, waypoint);
  EXPECT_EQ(Obstacles(), 1);
  t.ai->actionType = 0;
  StepSeconds(1.5f);
  EXPECT_FALSE(t.ai->isEscapingFromStuck);  // 20 s after the obstacle; the obstacle stays
  EXPECT_EQ(Obstacles(), 1);
}

TEST_F(Stuck, AttackStateEscapesOnlyWithAnObstacle) {
  test::AiTank t = MakePatroller();
  Step(1);
  t.ai->actionType = 1;
  const int waypoint = t.ai->nextWayPoint;
  int calls = 0;
  while (Obstacles() == 0 && calls < 50) {
    t.ai->Escape_From_Stuck();
    EXPECT_EQ(t.ai->nextWayPoint, waypoint);
    ++calls;
  }
  EXPECT_EQ(Obstacles(), 1);
  EXPECT_LT(calls, 50);
}

TEST_F(Stuck, WithoutAnObstacleTemplateTheEscapeOnlyTakesWaypoints) {
  test::AiTank t = MakePatroller(false);
  Step(1);
  for (int i = 0; i < 30; ++i) t.ai->Escape_From_Stuck();
  Step(1);
  EXPECT_EQ(Obstacles(), 0);
  EXPECT_FALSE(t.ai->isEscapingFromStuck);
}

}  // namespace
}  // namespace tb
