// Firing and reloading: the touch trigger, the reload count, the shell's creation and speed,
// recoil of hull and barrel.
#include <cmath>

#include "WeaponsFixture.h"
#include "weapons/Bullet_Nav_CS.h"
#include "weapons/Fire_Control_Input_02_Mobile_CS.h"

namespace tb::test {
namespace {

// These tests fire the player's gun and follow the shot through reload, shell, hull recoil and
// barrel recoil. The tank is not kinematic and stands on a ground block, so impulses move it. A
// shot is started either by the shared Key_Bindings_CS flags, which take effect when a frame runs,
// or by calling Fire directly, which acts at once. The event log counts the "fire" events, and
// reloadTime, loadingCount and isLoaded show the state of the reload.
class FireTest : public WeaponsFixture {
 protected:
  void SetUp() override {
    MakeBlock("Ground", {0, -0.5f, 0}, {400, 1, 400});
    player = MakeTank("Player", {.relationship = 0, .isPlayer = true, .position = {0, 0.76f, 0}, .kinematic = false});
    Step();
  }
  // Searches the whole world, so the result contains shells from any gun and from earlier shots
  // that still exist.
  std::vector<Bullet_Nav_CS*> Shells() { return world().FindObjectsOfType<Bullet_Nav_CS>(); }

  TankParts player;
  EventLog events;
};

TEST_F(FireTest, TheReloadSetsLoadedInThe120thFrameAfterTheShotAt30FramesPerSecond) {
  player.fire->reloadTime = 4;
  Key_Bindings_CS::IsFireButtonPressing = true;
  Step(1, 1.0f / 30);  // the shot's frame counts as the first of the reload
  Key_Bindings_CS::IsFireButtonPressing = false;
  ASSERT_EQ(events.Count("fire"), 1);
  EXPECT_FALSE(player.fire->isLoaded);
  EXPECT_NEAR(player.fire->loadingCount, 1.0f / 30, 1e-6f);
  int frames = 0;
  while (!player.fire->isLoaded && frames < 200) {
    Step(1, 1.0f / 30);
    ++frames;
  }
  // 120 frames of 1/30 s fill the 4 s. The summed floats can end just below 4, which costs one
  // more frame, so two counts are accepted.
  EXPECT_TRUE(frames == 120 || frames == 121) << frames << " frames after the shot's frame";
  // The count ends on reloadTime exactly and keeps no overshoot from the last frame.
  EXPECT_EQ(player.fire->loadingCount, 4);
}

TEST_F(FireTest, HoldingFireShootsOncePerReload) {
  player.fire->reloadTime = 1;
  Key_Bindings_CS::IsFireButtonPressing = true;
  Step(1);
  EXPECT_EQ(events.Count("fire"), 1);
  StepSeconds(0.9f);
  EXPECT_EQ(events.Count("fire"), 1);
  // 1.1 s have passed since the first shot, so the held control has fired again without a new
  // press.
  StepSeconds(0.2f);
  EXPECT_EQ(events.Count("fire"), 2);
  // The second shot came up to a few frames after the first full second, and the total of about
  // 2.1 s leaves room for the third.
  StepSeconds(1.0f);
  EXPECT_EQ(events.Count("fire"), 3);
}

TEST_F(FireTest, ReleasingTheAimControlFiresOnceLoadedAgain) {
  player.fire->reloadTime = 1;
  Key_Bindings_CS::IsAimButtonPressing = true;
  Step();
  EXPECT_EQ(events.Count("fire"), 0) << "pressing the aim control arms, it does not fire";
  Key_Bindings_CS::IsFireButtonPressing = true;
  Step();
  EXPECT_EQ(events.Count("fire"), 1) << "the fire control fires while aiming";
  Key_Bindings_CS::IsFireButtonPressing = false;
  // The gun is not loaded at this moment, so the release has to be remembered until it is.
  Key_Bindings_CS::IsAimButtonPressing = false;  // released during the reload
  StepSeconds(0.5f);
  EXPECT_EQ(events.Count("fire"), 1);
  StepSeconds(0.6f);
  EXPECT_EQ(events.Count("fire"), 2) << "the release fires as soon as the gun is loaded";
  // Two seconds are twice the reload time. A remembered release that was not used up would fire
  // again in them.
  StepSeconds(2);
  EXPECT_EQ(events.Count("fire"), 2);
}

TEST_F(FireTest, ATankWithoutPlayerOrComputerNeverFires) {
  TankParts idle = MakeTank("Idle", {.position = {20, 0.76f, 0}});
  Step();
  EXPECT_NE(idle.fire->inputScript.get(), nullptr) << "it still gets the touch variant";
  // The flag is shared by all input scripts, so the idle tank sees the same press as the player's
  // and still must not react.
  Key_Bindings_CS::IsFireButtonPressing = true;
  StepSeconds(1);
  EXPECT_EQ(events.Count("fire"), 1) << "only the player's gun fired";
}

TEST_F(FireTest, TheShellStartsAheadOfTheMuzzleWithTheAttackForceAndGetsItsSpeedOneStepLater) {
  player.spawn->attackForce = 137;  // as a spawner writes it after the tank was created
  player.spawn->spawnOffset = 1.5f;
  const Transform& muzzle = player.spawn->transform();
  const Vector3 expected = muzzle.position() + muzzle.forward() * 1.5f;
  player.fire->Fire();
  // The shell exists as soon as Fire returns, without a frame in between.
  std::vector<Bullet_Nav_CS*> shells = Shells();
  ASSERT_EQ(shells.size(), 1u);
  Bullet_Nav_CS& shell = *shells[0];
  EXPECT_NEAR(glm::length(shell.transform().position() - expected), 0, 1e-4f);
  EXPECT_EQ(shell.attackForce, 137);
  EXPECT_TRUE(shell.gameObject().CompareTag("Finish"));
  EXPECT_EQ(shell.gameObject().layer(), Layer_Settings_CS::Bullet_Layer);
  Rigidbody* body = shell.GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  // Code that reads the shell's velocity right after Fire gets almost nothing, because the launch
  // speed comes with the physics step.
  EXPECT_LT(glm::length(body->velocity()), 1) << "no speed before the next physics step";
  Step();
  EXPECT_NEAR(glm::length(body->velocity()), 250, 1);
  // A dot product above 0.999 allows about 2.5 degrees between flight and barrel, far more than
  // one step of gravity bends the path.
  EXPECT_GT(glm::dot(glm::normalize(body->velocity()), muzzle.forward()), 0.999f);
}

TEST_F(FireTest, WithoutAMuzzleEffectTheShotStillGoesAndWithOneItSitsOnTheMuzzle) {
  player.fire->Fire();
  EXPECT_EQ(Shells().size(), 1u);
  EXPECT_EQ(player.spawn->transform().childCount(), 0);
  auto flash = Prefabs::Get("Muzzle_Flash");
  ASSERT_TRUE(flash.ok()) << flash.error();
  player.spawn->firePrefab = *flash;
  // This call follows the first without a frame or a reload in between and is still expected to
  // bring its flash, which becomes a child of the muzzle and so moves with it.
  player.fire->Fire();
  ASSERT_EQ(player.spawn->transform().childCount(), 1);
  EXPECT_EQ(player.spawn->transform().GetChild(0)->gameObject().name(), "Muzzle_Flash");
}

TEST_F(FireTest, TheHullTakesTheRecoilImpulseBackwardsAtTheCannon) {
  player.fire->recoilForce = 5000;
  const Vector3 before = player.body->velocity();
  player.fire->Fire();
  const Vector3 kick = player.body->velocity() - before;
  // An impulse of 5000 on 2000 kg changes the speed by 2.5 m/s. It is read before any step, so
  // friction with the ground has not reduced it yet.
  EXPECT_NEAR(kick.z, -5000.0f / 2000, 0.05f);
}

TEST_F(FireTest, TheBarrelRecoilsAndReturnsAndAShotDuringTheCycleDoesNotRestartIt) {
  Barrel_Control_CS& barrel = *player.barrel;
  player.fire->reloadTime = 0.5f;  // shorter than the 1.2 s cycle
  const float z0 = barrel.transform().localPosition().z;
  player.fire->Fire();
  Step(4);  // 0.1 s: halfway back
  // Halfway through the backward stroke the sine is that of 45 degrees, so the barrel sits 0.707 *
  // 0.3 = 0.21 m behind its rest position.
  EXPECT_NEAR(barrel.transform().localPosition().z, z0 - std::sin(0.5f * Barrel_Control_CS::halfPI) * 0.3f, 0.02f);
  StepSeconds(0.5f);
  ASSERT_TRUE(player.fire->isLoaded);
  ASSERT_FALSE(barrel.isReady);
  const float during = barrel.transform().localPosition().z;
  player.fire->Fire();  // the barrel is still returning
  Step();
  // A restarted cycle would pull the barrel back and make z smaller than before the shot.
  EXPECT_GE(barrel.transform().localPosition().z, during) << "it keeps creeping forward";
  StepSeconds(0.7f);  // past the 1.2 s cycle of the first shot
  // About 1.3 s have passed since the first shot. A cycle restarted by the second shot at 0.6 s
  // would run until 1.8 s and still be busy.
  EXPECT_TRUE(barrel.isReady);
  EXPECT_EQ(barrel.transform().localPosition().z, z0);
  // The busy barrel does not hold back the second shot, it just gets no recoil of its own.
  EXPECT_EQ(events.Count("fire"), 2);
}

// The message goes to the root, yet both controls are looked for in its children, so it has to
// reach down the hierarchy.
TEST_F(FireTest, DestructionRemovesTheFireControl) {
  player.root->BroadcastMessage("Destroyed_Linkage");
  Step();
  EXPECT_EQ(player.root->GetComponentInChildren<Fire_Control_CS>(), nullptr);
  EXPECT_EQ(player.root->GetComponentInChildren<Aiming_Control_CS>(), nullptr);
}

}  // namespace
}  // namespace tb::test
