// Perception and attack: detection checks, the blind cone, waking up, chasing, stopping, fire
// permission and the AI's trigger, with the game's weapons components.
#include <gtest/gtest.h>

#include "AiFixture.h"
#include "ai/Fire_Control_Input_99_AI_CS.h"
#include "core/Tags.h"
#include "platform/log/Log.h"
#include "weapons/Bullet_Nav_CS.h"

namespace tb {
namespace {

class Perception : public test::AiFixture {
 protected:
  Perception() { BuildNavMesh(); }

  // An armed AI tank at the origin facing +z, staying at its own waypoint (no pack).
  test::AiTank MakeHunter() {
    test::AiTank t = MakeAiTank("Hunter", {0, 0, 0}, 1);
    Arm(t);
    return t;
  }
  // Hands the target to the AI, as the headquarters does, and runs the check of the next frame.
  void Assign(test::AiTank& hunter, const test::AiTank& target) {
    hunter.ai->Set_Target(target.helper);
    Step(1);
  }
};

TEST_F(Perception, PatrollingTankIsBlindBehindUntilHit) {
  log::SetEchoToStderr(false);
  test::AiTank hunter = MakeHunter();
  // 29 degrees off the tail is inside the 30 degree cone, 31 degrees outside.
  const float d = 60;
  test::AiTank inCone = MakeTargetTank("InCone", {d * std::sin(29 * kDegToRad), 0, -d * std::cos(29 * kDegToRad)}, 0);
  test::AiTank outside = MakeTargetTank("Outside", {-d * std::sin(31 * kDegToRad), 0, -d * std::cos(31 * kDegToRad)}, 0);
  Step(1);

  Assign(hunter, outside);
  EXPECT_TRUE(hunter.ai->detectFlag);
  EXPECT_EQ(hunter.ai->actionType, 1);
  hunter.ai->Lost_Target();

  Assign(hunter, inCone);
  EXPECT_FALSE(hunter.ai->detectFlag);
  EXPECT_EQ(hunter.ai->actionType, 0);
  StepSeconds(3);  // checked again every second, still blind
  EXPECT_EQ(hunter.ai->actionType, 0);

  // A hit (the damage component starts the routine by name) wakes the tank: the next check sees it.
  ASSERT_TRUE(hunter.ai->StartRoutine("Wake_Up_Timer"));
  EXPECT_TRUE(hunter.ai->wakefulFlag);
  StepSeconds(1.05f);
  EXPECT_TRUE(hunter.ai->detectFlag);
  EXPECT_EQ(hunter.ai->actionType, 1);
  log::SetEchoToStderr(true);
}

TEST_F(Perception, AttackingTankSeesAllRound) {
  log::SetEchoToStderr(false);
  test::AiTank hunter = MakeHunter();
  hunter.ai->approachDistance = kInfinity;  // stands and turns: the target stays where we put it
  test::AiTank target = MakeTargetTank("Target", {0, 0, 60}, 0);
  Step(1);
  Assign(hunter, target);
  ASSERT_EQ(hunter.ai->actionType, 1);
  EXPECT_EQ(hunter.ai->aimingScript.get(), hunter.aiming);
  EXPECT_EQ(hunter.aiming->mode, 2);  // locked on
  EXPECT_EQ(hunter.aiming->targetTransform.get(), target.hull);

  target.Place({5, 0, -60});  // behind, a little to the right
  StepSeconds(3);
  EXPECT_TRUE(hunter.ai->detectFlag);
  EXPECT_EQ(hunter.ai->losingCount, hunter.ai->lostCount);
  EXPECT_EQ(hunter.ai->turnOrder, 1);  // an endless approach distance always turns to face it
  EXPECT_EQ(hunter.ai->speedOrder, 0);
  log::SetEchoToStderr(true);
}

TEST_F(Perception, WakefulForFiveSecondsAfterTheLatestHit) {
  test::AiTank hunter = MakeAiTank("Hunter", {0, 0, 0}, 1);
  Step(1);
  ASSERT_TRUE(hunter.ai->StartRoutine("Wake_Up_Timer"));
  StepSeconds(3);
  EXPECT_TRUE(hunter.ai->wakefulFlag);
  ASSERT_TRUE(hunter.ai->StartRoutine("Wake_Up_Timer"));  // second hit, 3 s after the first
  StepSeconds(2.5f);                                      // 5.5 s after the first
  EXPECT_TRUE(hunter.ai->wakefulFlag);
  StepSeconds(2.3f);  // 4.8 s after the second
  EXPECT_TRUE(hunter.ai->wakefulFlag);
  StepSeconds(0.3f);  // 5.1 s after the second
  EXPECT_FALSE(hunter.ai->wakefulFlag);
  EXPECT_EQ(hunter.ai->wakefulFlagTimerID, 0);
  EXPECT_EQ(hunter.ai->activeRoutineCount(), 0);
}

TEST_F(Perception, UnseenTargetIsGivenUpAfterLostCount) {
  log::SetEchoToStderr(false);
  test::AiTank hunter = MakeHunter();
  hunter.ai->approachDistance = kInfinity;
  hunter.ai->lostCount = 4;
  test::AiTank target = MakeTargetTank("Target", {0, 0, 60}, 0);
  Step(1);
  Assign(hunter, target);
  ASSERT_EQ(hunter.ai->actionType, 1);
  MakeWall({0, 0, 30}, {20, 6, 1});
  StepSeconds(1.1f);
  EXPECT_FALSE(hunter.ai->detectFlag);
  EXPECT_EQ(hunter.ai->actionType, 1);
  // Each failed check costs 1 s plus a frame: the fourth takes the count below 0.
  StepSeconds(2.0f);
  EXPECT_EQ(hunter.ai->actionType, 1);
  StepSeconds(1.5f);
  EXPECT_EQ(hunter.ai->actionType, 0);
  EXPECT_FALSE(hunter.ai->targetTransform);
  EXPECT_EQ(hunter.aiming->mode, 0);  // the lock is dropped
  log::SetEchoToStderr(true);
}

TEST_F(Perception, DestroyedTargetIsDroppedAndANewOneAssignedAtOnce) {
  log::SetEchoToStderr(false);
  AI_Headquaters_CS* hq = MakeHeadquarters();
  hq->orderInterval = 1000;  // only the immediate round counts here
  test::AiTank hunter = MakeHunter();
  hunter.ai->approachDistance = kInfinity;
  test::AiTank first = MakeTargetTank("First", {0, 0, 50}, 0);
  test::AiTank second = MakeTargetTank("Second", {20, 0, 80}, 0);
  Step(1);
  hq->Give_Order();
  ASSERT_EQ(hunter.ai->targetTransform.get(), first.hull);
  Step(1);
  ASSERT_EQ(hunter.ai->actionType, 1);
  first.root->SetTag(std::string(tags::Finish));
  StepSeconds(1.05f);
  EXPECT_EQ(hunter.ai->targetTransform.get(), second.hull);
  log::SetEchoToStderr(true);
}

TEST_F(Perception, ApproachStopsWithAClearLineAndDrivesOnBehindAWall) {
  log::SetEchoToStderr(false);
  for (bool wall : {false, true}) {
    SCOPED_TRACE(wall ? "low wall in the line of fire" : "clear line");
    test::AiTank hunter = MakeHunter();
    test::AiTank target = MakeTargetTank("Target", {0, 0, 100}, 0);
    // Blocks the gun (2.2 m up) but not the eye (2.8 m up): the tank sees its target, cannot shoot.
    GameObject* block = wall ? MakeWall({0, 0, 8}, {10, 2.5f, 0.5f}) : nullptr;
    Step(1);
    Assign(hunter, target);
    ASSERT_TRUE(hunter.ai->detectFlag);
    ASSERT_EQ(hunter.ai->approachDistance, 128);
    StepSeconds(2.5f);  // the first line-of-fire check comes after 2 s
    EXPECT_EQ(hunter.muzzle->canAim, !wall);
    EXPECT_EQ(hunter.ai->drivingTargetDistance == 0, !wall);
    EXPECT_EQ(hunter.ai->speedOrder > 0, wall);
    Destroy(hunter.root);
    Destroy(target.root);
    if (block) Destroy(block);
    Step(1);
  }
  log::SetEchoToStderr(true);
}

TEST_F(Perception, StoppedTankTurnsItsHullOnlyAtSixtyDegreesOff) {
  log::SetEchoToStderr(false);
  test::AiTank hunter = MakeHunter();
  test::AiTank target = MakeTargetTank("Target", {0, 0, 80}, 0);
  Step(1);
  Assign(hunter, target);
  ASSERT_EQ(hunter.ai->actionType, 1);
  StepSeconds(2.5f);
  ASSERT_TRUE(hunter.muzzle->canAim);
  struct {
    float bearing, turn;
  } cases[] = {{59, 0}, {-59, 0}, {60, 1}, {-60, -1}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bearing);
    // The tank turned so that the target lies `bearing` degrees off its nose.
    hunter.Place({0, 0, 0}, -c.bearing);
    Step(1);
    EXPECT_EQ(hunter.ai->drivingTargetDistance, 0);
    EXPECT_EQ(hunter.ai->speedOrder, 0);
    EXPECT_EQ(hunter.ai->turnOrder, c.turn);
  }
  log::SetEchoToStderr(true);
}

class AiTrigger : public Perception {
 protected:
  // An armed hunter whose AI and gun drives stand still, so the test sets what they report.
  void SetUp() override {
    log::SetEchoToStderr(false);
    hunter = MakeHunter();
    Step(1);
    input = hunter.fire->inputScript.get() ? dynamic_cast<Fire_Control_Input_99_AI_CS*>(hunter.fire->inputScript.get())
                                           : nullptr;
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->turretScript.get(), hunter.turret);
    EXPECT_EQ(input->cannonScript.get(), hunter.cannon);
    hunter.ai->SetEnabled(false);
    hunter.turret->SetEnabled(false);
    hunter.cannon->SetEnabled(false);
    hunter.ai->detectFlag = true;
    Ready(true, true);
  }
  void TearDown() override { log::SetEchoToStderr(true); }

  void Ready(bool onTarget, bool clearLine) {
    hunter.turret->isReady = onTarget;
    hunter.cannon->isReady = onTarget;
    hunter.muzzle->canAim = clearLine;
  }
  // Frames until the gun fires (isLoaded drops), at most `limit`.
  int FramesToShot(int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      Step(1);
      if (!hunter.fire->isLoaded) return frame;
    }
    return -1;
  }
  int Shells() { return int(world().FindObjectsOfType<Bullet_Nav_CS>().size()); }

  test::AiTank hunter;
  Fire_Control_Input_99_AI_CS* input = nullptr;
};

TEST_F(AiTrigger, FiresAfterAFifthOfASecondOnTargetWithAClearLine) {
  const Vector3 offset = hunter.aiming->targetOffset;
  EXPECT_EQ(FramesToShot(7), -1);  // 0.175 s
  EXPECT_GT(FramesToShot(3), 0);   // by 0.25 s
  EXPECT_EQ(Shells(), 1);
  EXPECT_NE(hunter.aiming->targetOffset, offset);  // each shot draws a new aim offset
}

TEST_F(AiTrigger, ReadinessMustLastWithoutABreak) {
  EXPECT_EQ(FramesToShot(6), -1);
  Ready(false, true);  // the turret swings off target for a frame
  EXPECT_EQ(FramesToShot(1), -1);
  Ready(true, true);
  EXPECT_EQ(FramesToShot(6), -1);
  EXPECT_GT(FramesToShot(4), 0);
}

TEST_F(AiTrigger, BlockedLineDrawsANewOffsetEverySecondAndFiresNothing) {
  Ready(true, false);
  const Vector3 offset = hunter.aiming->targetOffset;
  EXPECT_EQ(FramesToShot(38), -1);  // 0.95 s
  EXPECT_EQ(hunter.aiming->targetOffset, offset);
  EXPECT_EQ(FramesToShot(4), -1);  // just over 1 s
  EXPECT_NE(hunter.aiming->targetOffset, offset);
  EXPECT_EQ(Shells(), 0);
}

TEST_F(AiTrigger, OffTargetForTwoSecondsDrawsANewOffset) {
  Ready(false, true);
  const Vector3 offset = hunter.aiming->targetOffset;
  EXPECT_EQ(FramesToShot(78), -1);
  EXPECT_EQ(hunter.aiming->targetOffset, offset);
  EXPECT_EQ(FramesToShot(4), -1);
  EXPECT_NE(hunter.aiming->targetOffset, offset);
}

TEST_F(AiTrigger, NothingHappensWhileTheTargetIsUnseen) {
  hunter.ai->detectFlag = false;
  const Vector3 offset = hunter.aiming->targetOffset;
  EXPECT_EQ(FramesToShot(120), -1);
  Ready(false, false);
  EXPECT_EQ(FramesToShot(120), -1);
  EXPECT_EQ(hunter.aiming->targetOffset, offset);
}

}  // namespace
}  // namespace tb
