// The medium tank of the game, driven by its AI on real wheels over a real navigation mesh.
#include <gtest/gtest.h>

#include <vector>

#include "AiFixture.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavMeshObstacle.h"

namespace tb {
namespace {

class TankDrive : public test::AiFixture {
 protected:
  TankDrive() { BuildNavMesh(); }

  // The template's tank with its AI parts filled in (as an AI tank template carries them).
  void MakeTank(const Vector3& at, float yaw) {
    auto prefab = Prefabs::Get("MediumTank");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    tank = Instantiate(*prefab, at, QuatFromEuler(0, yaw, 0));
    ASSERT_NE(tank, nullptr);
    tank->GetComponent<ID_Control_CS>()->isPlayer = false;
    tank->GetComponent<ID_Control_CS>()->relationship = 1;
    hull = tank->transform().Find("MainBody");
    Transform* aiNode = tank->transform().Find("MainBody/AI");
    Transform* handNode = tank->transform().Find("MainBody/AI/AI_Hand");
    ASSERT_NE(aiNode, nullptr);
    ASSERT_NE(handNode, nullptr);
    ai = aiNode->gameObject().AddComponent<AI_Control_CS>();
    ai->navMeshAgentPrefab = test::AgentTemplate();
    ai->obstaclePrefab = test::ObstacleTemplate();
    handNode->gameObject().AddComponent<BoxCollider>()->SetSize({2.5f, 1, 1});
    hand = handNode->gameObject().AddComponent<AI_Hand_Control_CS>();
    drive = hull->GetComponent<Wheel_Control_CS>();
  }
  float Speed() const { return drive->currentVelocityMag; }

  GameObject* tank = nullptr;
  Transform* hull = nullptr;
  AI_Control_CS* ai = nullptr;
  AI_Hand_Control_CS* hand = nullptr;
  Wheel_Control_CS* drive = nullptr;
};

TEST_F(TankDrive, PatrolsItsWaypointsInOrder) {
  const std::vector<Vector3> points = {{0, 0, 0}, {40, 0, 30}, {-40, 0, 30}};
  MakeTank({0, 0, -40}, 0);
  ai->waypointPack = MakeWaypointPack(points);
  ai->patrolType = 0;
  std::vector<int> order;
  float topSpeed = 0;
  for (int frame = 0; frame < 40 * 90 && order.size() < 5; ++frame) {
    Step(1);
    if (order.empty() || order.back() != ai->nextWayPoint) order.push_back(ai->nextWayPoint);
    topSpeed = std::max(topSpeed, Speed());
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_GT(topSpeed, 0.6f * drive->maxSpeed);
  EXPECT_GT(hull->up().y, 0.95f);  // upright all the way
}

TEST_F(TankDrive, BumperStopsTheTankAtABodyInItsWayAndItEscapes) {
  MakeTank({0, 0, -40}, 0);
  ai->waypointPack = MakeWaypointPack({{0, 0, 60}, {50, 0, 60}, {-50, 0, 60}});
  ai->patrolType = 0;
  // A heavy block in the way that the navigation mesh does not know about.
  GameObject* block = Make("Block");
  block->transform().SetPosition({0, 1.5f, 0});
  Rigidbody* body = block->AddComponent<Rigidbody>();
  body->SetMass(50000);
  block->AddComponent<BoxCollider>()->SetSize({8, 3, 2});

  float speedAtContact = -1;
  int contactFrame = -1;
  for (int frame = 0; frame < 40 * 30 && contactFrame < 0; ++frame) {
    Step(1);
    if (hand->isWorking) {
      contactFrame = frame;
      speedAtContact = Speed();
    }
  }
  ASSERT_GE(contactFrame, 0) << "the hand never touched the block";
  EXPECT_GT(speedAtContact, 1.0f);  // touched while driving, hand stretched ahead
  EXPECT_EQ(ai->speedOrder, 0);
  const int waypoint = ai->nextWayPoint;
  // Held against the block: an escape within about 2 s of contact (the brake may release and
  // catch again while the tank stops).
  bool escaped = false;
  for (int frame = 0; frame < 40 * 6 && !escaped; ++frame) {
    Step(1);
    escaped = ai->nextWayPoint != waypoint || world().FindObjectOfType<NavMeshObstacle>() != nullptr;
  }
  EXPECT_TRUE(escaped);
  EXPECT_LT(glm::length(block->transform().position() - Vector3(0, 1.5f, 0)), 0.5f);  // not shoved aside
}

}  // namespace
}  // namespace tb
