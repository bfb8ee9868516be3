// The training ground end to end: the program runs Battle_Training headless with a script that
// taps the target tank straight ahead to lock it and holds the fire key; the trace shows the
// lock, the shots, the hits and the destruction, in that order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "content/GameRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

// The scene places a stationary target tank 55 m ahead of the player, broadside on.
bool SceneHasTheTarget() {
  std::ifstream in(std::string(TB_SOURCE_DIR) + "/assets/scenes/Battle_Training.json");
  const auto scene = nlohmann::json::parse(in, nullptr, false);
  if (scene.is_discarded()) return false;
  for (const auto& o : scene.value("objects", nlohmann::json::array()))
    if (o.value("name", "") == "Target_Tank_3" && o.value("template", "") == "TargetTank") return true;
  return false;
}

TEST(TrainingScenario, ATappedTargetIsLockedShotAndDestroyed) {
  if (!SceneHasTheTarget()) GTEST_SKIP() << "Battle_Training has no Target_Tank_3 (TargetTank) yet";
  TempDir dir;
  const GameRun run = RunGame("--headless --scene Battle_Training --seed 3 --data-dir " + dir.path().string() +
                                  " --script " + Scenario("training_lock_fire_destroy.json"),
                              (dir / "trace.jsonl").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const auto locks = run.Events("lock");
  ASSERT_FALSE(locks.empty()) << run.output;
  EXPECT_EQ(locks[0].value("tank", ""), "Player_Tank");
  EXPECT_EQ(locks[0].value("target", ""), "Target_Tank_3");

  const auto fires = run.Events("fire");
  ASSERT_GE(fires.size(), 3u);
  EXPECT_LT(locks[0]["frame"].get<int>(), fires[0]["frame"].get<int>());
  for (size_t i = 1; i < fires.size(); ++i)
    EXPECT_GE(fires[i]["time"].get<double>() - fires[i - 1]["time"].get<double>(), 4.0) << "once per reload";

  int damagingHits = 0, firstHitFrame = -1;
  for (const auto& hit : run.Events("hit")) {
    if (hit.value("tank", "") != "Target_Tank_3") continue;
    ++damagingHits;
    if (firstHitFrame < 0) firstHitFrame = hit["frame"].get<int>();
    EXPECT_GT(hit.value("damage", 0.0), 50.0) << "side armour, square on";
  }
  ASSERT_GE(damagingHits, 3);
  EXPECT_GT(firstHitFrame, fires[0]["frame"].get<int>());

  const auto destroyed = run.Events("destroyed");
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed[0].value("tank", ""), "Target_Tank_3");
  EXPECT_GT(destroyed[0]["frame"].get<int>(), firstHitFrame);

  const auto frames = run.Frames();
  ASSERT_FALSE(frames.empty());
  for (const auto& tank : frames.back()["tanks"]) {
    const std::string name = tank.value("name", "");
    EXPECT_EQ(tank.value("finish", false), name == "Target_Tank_3") << name;
  }
}

}  // namespace
}  // namespace tb::test
