// The headquarters: registration by side, target assignment rounds, cease fire.
#include <gtest/gtest.h>

#include "AiFixture.h"
#include "platform/log/Log.h"

namespace tb {
namespace {

// Every test runs against one headquarters on a built navigation mesh. Tanks are placed first,
// then a step lets them register, and only then does a round have targets to hand out. Give_Order
// assigns within the call, so most tests read each AI's targetTransform straight after it without
// another step.
class Headquarters : public test::AiFixture {
 protected:
  Headquarters() {
    BuildNavMesh();
    hq = MakeHeadquarters();
    hq->orderInterval = 1000;  // rounds are given by hand unless a test says otherwise
  }
  // Filled by the constructor; the last test destroys the component and does not use this pointer
  // afterwards.
  AI_Headquaters_CS* hq = nullptr;
};

TEST_F(Headquarters, RegistersTanksBySideAndDropsThemWhenRemoved) {
  test::AiTank a = MakeAiTank("A", {0, 0, 0}, 0);
  test::AiTank b = MakeTargetTank("B", {10, 0, 0}, 1);
  test::AiTank c = MakeTargetTank("C", {20, 0, 0}, 1);
  test::AiTank neutral = MakeTargetTank("Neutral", {30, 0, 0}, 2);
  Step(1);
  ASSERT_EQ(hq->friendlyTanksList.size(), 1u);
  ASSERT_EQ(hq->hostileTanksList.size(), 2u);  // relationship 2 belongs to no side
  EXPECT_TRUE(neutral.helper->idScript);      // linked all the same
  EXPECT_EQ(hq->friendlyTanksList[0].get(), a.helper);
  EXPECT_EQ(hq->hostileTanksList[0].get(), b.helper);
  EXPECT_EQ(hq->hostileTanksList[1].get(), c.helper);
  EXPECT_EQ(a.helper->aiScript.get(), a.ai);
  EXPECT_FALSE(b.helper->aiScript);
  EXPECT_EQ(b.helper->bodyTransform.get(), b.hull);
  // The lists as the aiming control reads them.
  TankListLink* link = TankListLink::Headquarters();
  ASSERT_EQ(link, static_cast<TankListLink*>(hq));
  EXPECT_EQ(link->Tank_Count(1), 2);
  // The first argument is the side and the second the index in that side's list, so (1, 1) is the
  // second hostile tank.
  EXPECT_EQ(link->Tank_Body(1, 1), c.hull);
  EXPECT_EQ(link->Tank_Body(0, 0), a.hull);
  // The friendly list holds one tank, so index 1 is past its end and yields null.
  EXPECT_EQ(link->Tank_Body(0, 1), nullptr);

  // The list closes up after a removal: C moves from index 1 to index 0.
  Destroy(b.root);
  Step(1);
  ASSERT_EQ(hq->hostileTanksList.size(), 1u);
  EXPECT_EQ(hq->hostileTanksList[0].get(), c.helper);
}

TEST_F(Headquarters, GivesTheNearestVisibleEnemy) {
  test::AiTank ai = MakeAiTank("AI", {0, 0, 0}, 0);
  test::AiTank far = MakeTargetTank("Far", {-40, 0, 145}, 1);  // 150 m
  test::AiTank near = MakeTargetTank("Near", {0, 0, 100}, 1);
  Step(1);
  hq->Give_Order();
  EXPECT_EQ(ai.ai->targetTransform.get(), near.hull);
  EXPECT_EQ(ai.ai->targetRootTransform.get(), &near.root->transform());
  EXPECT_FLOAT_EQ(ai.ai->targetUpperOffset, 1);

  // The nearer one behind a wall: the AI gets the farther one.
  ai.ai->Lost_Target();
  // The wall spans x -4 to 4 at z 60. The line to Near runs along x 0 and is cut, while the line
  // to Far passes z 60 at about x -16.6 and stays clear.
  MakeWall({0, 0, 60}, {8, 6, 1});
  hq->Give_Order();
  EXPECT_EQ(ai.ai->targetTransform.get(), far.hull);
}

TEST_F(Headquarters, EqualDistanceGoesToTheLaterTankInTheList) {
  test::AiTank ai = MakeAiTank("AI", {0, 0, 0}, 0);
  // Both enemies are exactly 50 m away (30, 40, 50), so only their order in the list can decide.
  test::AiTank first = MakeTargetTank("First", {-30, 0, 40}, 1);
  test::AiTank second = MakeTargetTank("Second", {30, 0, 40}, 1);
  Step(1);
  hq->Give_Order();
  EXPECT_EQ(ai.ai->targetTransform.get(), second.hull);
  EXPECT_NE(ai.ai->targetTransform.get(), first.hull);
}

TEST_F(Headquarters, NeverAssignsBeyondTheVisibilityRadius) {
  test::AiTank ai = MakeAiTank("AI", {-50, 0, -50}, 0);
  ai.ai->visibilityRadius = 100;
  test::AiTank enemy = MakeTargetTank("Enemy", {50, 0, 50}, 1);  // 141 m hull to hull
  Step(1);
  hq->Give_Order();
  EXPECT_FALSE(ai.ai->targetTransform);
  // The 141 m gap lies between the two radii: 100 refuses the target and 150 allows it. The
  // refused round left the AI without a target, so it can still be given one.
  ai.ai->visibilityRadius = 150;
  hq->Give_Order();
  EXPECT_EQ(ai.ai->targetTransform.get(), enemy.hull);
}

TEST_F(Headquarters, SkipsNoAttackAndThePlayersTankAndDestroyedTargets) {
  test::AiTank peaceful = MakeAiTank("Peaceful", {0, 0, 0}, 0);
  peaceful.ai->noAttack = true;
  test::AiTank player = MakeTargetTank("Player", {0, 0, 30}, 0);
  // Being the player's tank does not rule it out as a target for the other side.
  player.hub->isPlayer = true;
  test::AiTank hostile = MakeAiTank("Hostile", {0, 0, 60}, 1);
  test::AiTank wreck = MakeTargetTank("Wreck", {-10, 0, 50}, 0);
  Step(1);
  // Tagged after registering, so the round itself has to pass it over. The wreck is about 14 m
  // from the hostile AI and the player's tank 30 m, so distance alone would choose the wreck.
  wreck.root->SetTag("Finish");
  hq->Give_Order();
  EXPECT_FALSE(peaceful.ai->targetTransform);
  // The hostile AI gets the nearest live friendly tank: the wreck is no target.
  EXPECT_EQ(hostile.ai->targetTransform.get(), player.hull);
}

TEST_F(Headquarters, AnAttackerThatSeesItsTargetKeepsItAndOneThatLostSightMaySwitch) {
  log::SetEchoToStderr(false);
  test::AiTank ai = MakeAiTank("AI", {0, 0, 0}, 0);
  Arm(ai);
  // With an endless approach distance the tank stands and turns, so the distances below hold.
  ai.ai->approachDistance = kInfinity;
  test::AiTank far = MakeTargetTank("Far", {0, 0, 100}, 1);
  Step(1);
  hq->Give_Order();
  Step(1);
  ASSERT_TRUE(ai.ai->detectFlag);
  // About 36 m away against 100 m for Far, so a free choice would go to this tank.
  test::AiTank near = MakeTargetTank("Near", {20, 0, 30}, 1);
  Step(1);
  hq->Give_Order();
  EXPECT_EQ(ai.ai->targetTransform.get(), far.hull);  // it sees its target: not idle
  // No step follows before the next round, so no detection check can raise the flag again.
  ai.ai->detectFlag = false;                         // lost sight of it
  hq->Give_Order();
  EXPECT_EQ(ai.ai->targetTransform.get(), near.hull);
  log::SetEchoToStderr(true);
}

TEST_F(Headquarters, RoundsComeEveryOrderInterval) {
  hq->orderInterval = 2;
  test::AiTank ai = MakeAiTank("AI", {0, 0, 0}, 0);
  Step(1);
  test::AiTank enemy = MakeTargetTank("Enemy", {0, 0, 50}, 1);
  // Restarts the interval, so the time from the first step does not count towards the 2 seconds.
  hq->orderCount = 0;
  Step(1);  // the enemy registers
  // At 0.025 s a frame, the registering step and this wait make 1.925 s, just short of the
  // interval; the next 0.2 s carries it past 2 s.
  StepSeconds(1.9f);
  EXPECT_FALSE(ai.ai->targetTransform);
  StepSeconds(0.2f);
  EXPECT_EQ(ai.ai->targetTransform.get(), enemy.hull);
}

TEST_F(Headquarters, CeaseFireEndsEveryAttackForGood) {
  log::SetEchoToStderr(false);
  test::AiTank friendly = MakeAiTank("Friendly", {0, 0, 0}, 0);
  Arm(friendly);
  friendly.ai->waypointPack = MakeWaypointPack({{0, 0, -80}, {60, 0, -80}});
  // Turned by 180 degrees so that the two tanks face each other; a patrolling tank does not see
  // what is behind it.
  test::AiTank hostile = MakeAiTank("Hostile", {0, 0, 80}, 1, 180);
  Arm(hostile);
  Step(1);
  hq->Give_Order();
  StepSeconds(1);
  ASSERT_EQ(friendly.ai->actionType, 1);
  ASSERT_EQ(hostile.ai->actionType, 1);

  // The checks below follow without a step, so the attack, the target and the aiming lock must all
  // end within this call.
  hq->Cease_Fire();
  for (const test::AiTank* t : {&friendly, &hostile}) {
    EXPECT_TRUE(t->ai->ceaseFire);
    EXPECT_TRUE(t->ai->noAttack);
    EXPECT_EQ(t->ai->actionType, 0);
    EXPECT_FALSE(t->ai->targetTransform);
    EXPECT_EQ(t->aiming->mode, 0);
  }
  // Later rounds must not undo the cease fire, even with an enemy still in front of each tank.
  for (int round = 0; round < 5; ++round) {
    hq->Give_Order();
    StepSeconds(1);
    for (const test::AiTank* t : {&friendly, &hostile}) {
      EXPECT_FALSE(t->ai->targetTransform);
      // This holds for the friendly tank too, although it has waypoints to drive to.
      EXPECT_EQ(t->ai->speedOrder, 0);  // turning on the spot remains possible
    }
  }
  log::SetEchoToStderr(true);
}

TEST_F(Headquarters, WithoutHeadquartersNoTankEverGetsATarget) {
  // The fixture already made a headquarters; the step after this lets it go before any tank
  // exists.
  Destroy(hq);
  Step(1);
  test::AiTank ai = MakeAiTank("AI", {0, 0, 0}, 0);
  test::AiTank enemy = MakeTargetTank("Enemy", {0, 0, 40}, 1);
  StepSeconds(5);
  EXPECT_FALSE(AI_Headquaters_CS::instance);
  EXPECT_EQ(TankListLink::Headquarters(), nullptr);
  EXPECT_TRUE(enemy.helper->bodyTransform);  // a linked target, but nobody hands it out
  EXPECT_FALSE(ai.ai->targetTransform);
}

}  // namespace
}  // namespace tb
