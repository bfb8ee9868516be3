/*
 * Checks when spawners create and replace tanks, what can hold a respawn back, and which settings
 * a new tank receives. The fixture writes the tank templates, and a test places spawners, steps
 * the world and wrecks tanks. A spawner starts in one frame and creates its tank in the next, and
 * the tank's own scripts start in the frame after that. Many checks depend on stopping exactly
 * between these stages. Wrecks are followed through a Ref, which turns false once the object is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "BattleFlowFixture.h"
#include "TankTemplates.h"
#include "ai/AI_Control_CS.h"
#include "battle/Respawning_Circle_CS.h"
#include "battle/Score_Manager_CS.h"
#include "battle/Spawner_CS.h"
#include "core/ID_Control_CS.h"
#include "damage/Damage_Control_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/math/Euler.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "weapons/Fire_Spawn_CS.h"

namespace tb::test {
namespace {

class Spawning : public BattleFlowFixture {
 protected:
  Spawning() {
    InstallPhysics();
    WriteTemplate("Shell", kShellTemplate);
    WriteTemplate("Agent", kAgentTemplate);
    WriteTemplate("Tank", TankTemplate("Tank", false));
    WriteTemplate("AITank", TankTemplate("AITank", true));
  }

  Spawner_CS* MakeSpawner(const std::string& name, const Vector3& at, float interval, bool isPlayer = true,
                          const std::string& tank = "Tank") {
    Prefab prefab = Template(tank);
    auto* s = Spawn<Spawner_CS>(name, [&](Spawner_CS& sp) {
      sp.tankPrefab = prefab;
      sp.interval = interval;
      sp.isPlayer = isPlayer;
    });
    // Set after Spawn but before the first step, so the first tank already appears here.
    s->transform().SetPosition(at);
    return s;
  }
  static void Wreck(Spawner_CS* spawner) {
    // Needs a spawner that has a tank, so step at least two frames after creating it.
    spawner->currentTank->GetComponent<Damage_Control_CS>()->Start_Destroying();
  }
  // A hull of another tank, parked by code.
  GameObject* MakeParkedHull(const Vector3& at) {
    GameObject* root = Make("Parked");
    GameObject* hull = Make("Hull", root);
    hull->SetLayer(11);
    // Nothing holds the hull up, so gravity would let it fall away from the spot it is meant to
    // block.
    hull->AddComponent<Rigidbody>()->SetUseGravity(false);
    hull->AddComponent<BoxCollider>();
    // Moving the root carries the hull along, which lets a test clear the spot later with one
    // call.
    root->transform().SetPosition(at);
    return root;
  }
};

TEST_F(Spawning, ADestroyedPlayerTankIsReplacedAfterTheIntervalWhileTheCircleFills) {
  GameObject* canvas = MakeCanvas("HUD");
  auto* circle = Spawn<Respawning_Circle_CS>("Circle", [&](Respawning_Circle_CS& c) {
    c.gameObject().AddComponent<Image>();
    c.timerCircleImage = MakeWidgetWith<Image>("Fill", &c.gameObject());
  }, canvas);
  Image* fill = circle->timerCircleImage.get();
  Spawner_CS* spawner = MakeSpawner("PlayerSpawn", {10, 0, 5}, 2);
  // The turn shows that the tank takes over the spawner's rotation as well as its position.
  spawner->transform().SetRotation(QuatFromEuler(0, 90, 0));
  Step();
  EXPECT_FALSE(circle->thisImage->enabled());
  EXPECT_FALSE(fill->enabled());
  EXPECT_FALSE(spawner->currentTank) << "the first tank comes in the frame after the start";
  Step();
  GameObject* first = spawner->currentTank.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform().position(), Vector3(10, 0, 5));
  EXPECT_NEAR(first->transform().eulerAngles().y, 90, 1e-3f);
  EXPECT_EQ(first->transform().parent(), nullptr);
  Step();
  // Both forms are kept: the pointer to compare with currentTank, and the Ref to learn when the
  // wreck is destroyed.
  Ref<GameObject> wreck = first;

  Wreck(spawner);
  EXPECT_TRUE(first->CompareTag("Finish"));
  Step();
  EXPECT_TRUE(spawner->isRespawning);
  EXPECT_TRUE(fill->enabled());
  EXPECT_TRUE(circle->thisImage->enabled());
  EXPECT_NEAR(fill->fillAmount(), 0, 0.02f);
  // The fill is the share of the 2 s interval that has passed, so about one second gives 0.5. The
  // wait of 0.95 s stops just short of the respawn, and the last 0.1 s goes past it.
  StepSeconds(1);
  EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.02f);
  EXPECT_TRUE(wreck) << "the wreck stays until the respawn replaces it";
  StepSeconds(0.95f);
  EXPECT_EQ(spawner->currentTank.get(), first);
  EXPECT_GT(fill->fillAmount(), 0.95f);
  StepSeconds(0.1f);
  EXPECT_FALSE(wreck);
  ASSERT_TRUE(spawner->currentTank);
  EXPECT_NE(spawner->currentTank.get(), first);
  EXPECT_FALSE(spawner->isRespawning);
  EXPECT_TRUE(spawner->currentTank->GetComponent<ID_Control_CS>()->isPlayer);
  // The countdown ended during the previous wait; these frames let the circle take notice and hide
  // itself.
  Step(2);
  EXPECT_FALSE(fill->enabled()) << "the countdown is over";
  EXPECT_FALSE(circle->thisImage->enabled());
}

TEST_F(Spawning, AnotherTankNearTheSpotDelaysTheRespawnButTheOwnWreckDoesNot) {
  Spawner_CS* spawner = MakeSpawner("Spawn", {0, 0, 0}, 1);
  Step(3);
  GameObject* first = spawner->currentTank.get();
  ASSERT_NE(first, nullptr);
  Wreck(spawner);
  // Near enough to block at z = 4.5, and far enough to leave the spot free at z = 7 further down.
  GameObject* parked = MakeParkedHull({0, 1, 4.5f});
  // Three intervals go by, so the respawn is being held back and is not merely late.
  StepSeconds(3);
  EXPECT_EQ(spawner->currentTank.get(), first) << "blocked by the parked tank";
  EXPECT_TRUE(spawner->Detect_Tank());
  parked->transform().SetPosition({0, 1, 7});
  StepSeconds(1.1f);
  ASSERT_TRUE(spawner->currentTank);
  EXPECT_NE(spawner->currentTank.get(), first) << "free once it moved away; the wreck on the spot never blocks";
  // The new tank on the spot is the spawner's own.
  Step(2);
  // The new tank stands right on the spot, so a check that did not leave out the spawner's own
  // tank would report true.
  EXPECT_FALSE(spawner->Detect_Tank());
}

TEST_F(Spawning, DisablingASpawnerDuringItsWaitCancelsThatRespawnForGood) {
  Spawner_CS* spawner = MakeSpawner("Spawn", {0, 0, 0}, 1);
  Step(3);
  GameObject* first = spawner->currentTank.get();
  Wreck(spawner);
  StepSeconds(0.5f);
  // Switched off halfway through the interval of 1 s. Enabling it again does not pick the wait up,
  // and isRespawning remains true because the respawn that would clear it never happens.
  spawner->SetEnabled(false);
  StepSeconds(1);
  spawner->SetEnabled(true);
  StepSeconds(3);
  EXPECT_EQ(spawner->currentTank.get(), first);
  EXPECT_TRUE(spawner->isRespawning);
}

TEST_F(Spawning, ASpawnedTankTakesTheSpawnPointsSettingsBeforeItStarts) {
  NavigationSystem::Install(world());
  auto* score = MakeWith<Score_Manager_CS>("Score");
  GameObject* pack = Make("Pack");
  // The positions do not matter here; what counts is that the pack has three children, which
  // become the tank's three way points.
  for (const char* name : {"W1", "W2", "W3"}) Make(name, pack)->transform().SetPosition({10, 0, 0});
  Spawner_CS* spawner = MakeSpawner("Enemy", {0, 0, 0}, 10, false, "AITank");
  // These values go in before the first step, because the tank receives them in the frame that
  // creates it. They differ from one another for the most part, so that a value landing in the
  // wrong field shows up.
  spawner->relationship = 1;
  spawner->durability = 150;
  spawner->maxSpeed = 4;
  spawner->attackForce = 60;
  spawner->cost = 3;
  spawner->waypointPack = pack;
  spawner->waypointRadius = 7;
  spawner->patrolType = 0;
  spawner->noAttack = true;
  spawner->breakthrough = true;
  spawner->visibilityRadius = 200;
  spawner->deadAngle = 40;
  spawner->approachDistance = 50;
  spawner->lostCount = 20;
  // Stops after the tank has been created and before its scripts start. One step more, and the
  // checks could no longer tell values written by the spawner from those worked out at the start.
  Step(2);
  GameObject* tank = spawner->currentTank.get();
  ASSERT_NE(tank, nullptr);
  EXPECT_NE(score->Find(spawner), nullptr) << "registered at its start";
  // Written in the creating step, before any of the tank's components started.
  auto* hub = tank->GetComponent<ID_Control_CS>();
  auto* ai = tank->GetComponentInChildren<AI_Control_CS>();
  auto* damage = tank->GetComponent<Damage_Control_CS>();
  auto* muzzle = tank->GetComponentInChildren<Fire_Spawn_CS>();
  auto* wheels = tank->GetComponentInChildren<Wheel_Control_CS>();
  // The checks below go through these five pointers, so a missing component has to end the test
  // here.
  ASSERT_TRUE(hub && ai && damage && muzzle && wheels);
  EXPECT_FALSE(hub->bodyTransform) << "not started yet";
  EXPECT_FALSE(hub->isPlayer);
  EXPECT_EQ(hub->relationship, 1);
  EXPECT_EQ(hub->cost, 3);
  EXPECT_EQ(damage->spawnerScript, spawner);
  EXPECT_EQ(damage->durability, 150);
  EXPECT_EQ(muzzle->spawnerScript, spawner);
  EXPECT_EQ(muzzle->attackForce, 60);
  EXPECT_EQ(wheels->maxSpeed, 4);
  EXPECT_EQ(ai->waypointPack.get(), pack);
  EXPECT_EQ(ai->waypointRadius, 7);
  EXPECT_EQ(ai->patrolType, 0);
  EXPECT_TRUE(ai->noAttack);
  EXPECT_TRUE(ai->breakthrough);
  EXPECT_EQ(ai->visibilityRadius, 200);
  EXPECT_EQ(ai->deadAngle, 40);
  EXPECT_EQ(ai->approachDistance, 50);
  EXPECT_EQ(ai->lostCount, 20);

  // The tank's scripts start now and build on the values: the pack yields the way points, and the
  // durability becomes the initial one and is reported to the score manager.
  Step();
  // Started as a hostile computer-driven tank with those values.
  EXPECT_EQ(hub->aiScript.get(), ai);
  EXPECT_EQ(ai->wayPoints.size(), 3u);
  EXPECT_EQ(damage->initialDurability, 150);
  EXPECT_NEAR(score->Find(spawner)->currentDurability, 150, 1e-4f);
}

TEST_F(Spawning, TanksDueTogetherComeAFewAFrameAndThePlayersTankAtOnce) {
  // A few spawn points, and so many that two a frame would take longer than the opening allows.
  for (const int count : {2 * Spawner_CS::kTanksPerFrame + 1, 3 * Spawner_CS::kOpeningFrames}) {
    SCOPED_TRACE(count);
    std::vector<Spawner_CS*> computer;
    for (int i = 0; i < count; ++i) {
      computer.push_back(
          MakeSpawner("AI_" + std::to_string(i), {12.0f * float(i % 20), 0, 40.0f + 12.0f * float(i / 20)}, 10, false));
      computer.back()->relationship = i % 2;
    }
    // Last in creation order, served at once.
    Spawner_CS* player = MakeSpawner("Player", {0, 0, -40}, 10, true);
    // The larger of the usual number and the rounded-up share that fits the opening, with the
    // player's tank counted in. For the larger count, (3n + 1 + n - 1) / n is 4 a frame, where n
    // is kOpeningFrames.
    const int allowed =
        std::max(Spawner_CS::kTanksPerFrame, (count + 1 + Spawner_CS::kOpeningFrames - 1) / Spawner_CS::kOpeningFrames);
    // This frame just starts the spawners, so the tanks begin to come in frame 2.
    Step();
    EXPECT_FALSE(player->currentTank);
    int made = 0;
    for (int frame = 2; frame <= 1 + Spawner_CS::kOpeningFrames; ++frame) {
      Step();
      EXPECT_TRUE(player->currentTank) << "frame " << frame;
      // Counts the unbroken run of served spawners from the front. Those behind it must have no
      // tank yet, which proves the order as well as the number.
      int now = 0;
      while (now < count && computer[size_t(now)]->currentTank) ++now;
      for (int i = now; i < count; ++i) EXPECT_FALSE(computer[size_t(i)]->currentTank) << "in the order they asked";
      // The player's tank does not use up a place: even in the frame that creates it, the
      // computer's spawners get their full number. The last frame takes what is left, and later
      // ones add 0.
      EXPECT_EQ(now - made, std::min(allowed, count - made)) << "frame " << frame;
      made = now;
    }
    EXPECT_EQ(made, count) << "every tank within the opening";
    for (Spawner_CS* s : computer) {
      GameObject* tank = s->currentTank.get();
      ASSERT_NE(tank, nullptr);
      EXPECT_FALSE(s->isRespawning);
      EXPECT_EQ(tank->transform().position(), s->transform().position());
      EXPECT_EQ(tank->GetComponent<ID_Control_CS>()->relationship, s->relationship);
      EXPECT_FALSE(tank->GetComponent<ID_Control_CS>()->isPlayer);
      EXPECT_EQ(tank->GetComponent<Damage_Control_CS>()->spawnerScript, s);
    }
    // A single respawn later in the battle waits for nothing.
    Ref<GameObject> wreck = computer.back()->currentTank;
    Wreck(computer.back());
    // Just over this spawner's interval of 10 s. With no other tank due there is no queue to add
    // further frames.
    StepSeconds(10.1f);
    EXPECT_FALSE(computer.back()->isRespawning);
    EXPECT_FALSE(wreck);
    EXPECT_TRUE(computer.back()->currentTank);
    // The next count runs in the same world, so this one is cleared away. Tanks have no parent and
    // would outlive their spawners, still standing on the spots, so both are destroyed, and the
    // step lets that take effect.
    computer.push_back(player);
    for (Spawner_CS* s : computer) {
      if (GameObject* tank = s->currentTank.get()) Destroy(tank);
      Destroy(&s->gameObject());
    }
    Step();
  }
}

TEST_F(Spawning, ASpawnerWithoutATemplateRemovesItself) {
  log::Capture log;
  // The message is expected, so it is kept off stderr while the spawner runs. The setting is
  // global and is switched back before the checks.
  log::SetEchoToStderr(false);
  Ref<Spawner_CS> spawner = MakeWith<Spawner_CS>("Empty");
  Step(2);
  log::SetEchoToStderr(true);
  // The Ref points to the component, so it shows that the spawner script is gone; the message
  // names its object, which helps to find it in a scene.
  EXPECT_FALSE(spawner);
  EXPECT_TRUE(log.Contains("Empty: Spawner_CS has no tankPrefab"));
}

}  // namespace
}  // namespace tb::test
