// A whole game as a player goes through it, headless on a fresh data folder: the menu (advert and
// calendar closed), the plains mission's play button, a battle fought with the real controls
// (drive, lock with Tab, hold fire) to its result, the result screen's menu button, and the menu
// again. The trace shows the scenes and the mission's events in order; the result message is in
// the player's language (German here).
#include <gtest/gtest.h>

#include <fstream>

#include "content/GameRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

std::string Translation(const std::string& language, const std::string& key) {
  std::ifstream in(std::string(TB_SOURCE_DIR) + "/assets/streaming/language_data.json");
  return nlohmann::json::parse(in).at(language).at(key).get<std::string>();
}

TEST(Playthrough, MenuToThePlainsToAResultAndBackToTheMenu) {
  TempDir data;
  const GameRun run = RunGame("--headless --seed 5 --trace-every 40 --date 2026-03-01 --system-language German --data-dir " +
                                  data.path().string() + " --script " + Scenario("menu_plains_result_menu.json"),
                              (data / "trace.jsonl").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.ErrorLines(), 0) << run.output;

  std::vector<std::string> scenes;
  for (const auto& e : run.Events("scene_loaded")) scenes.push_back(e.at("scene"));
  ASSERT_EQ(scenes, (std::vector<std::string>{"Menu", "Battle_Plains", "Menu"}));
  const int battleFrom = run.Events("scene_loaded")[1].at("frame");
  const int battleTo = run.Events("scene_loaded")[2].at("frame");

  // The mission's events, in the order of the trace.
  const auto starts = run.Events("mission_start");
  const auto ends = run.Events("mission_end");
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(ends.size(), 1u) << "the battle came to no result before the script pressed the menu button";
  const nlohmann::json& end = ends[0];
  const int required = starts[0].at("requiredKillCount");
  const int startFrame = starts[0].at("frame"), endFrame = end.at("frame");
  EXPECT_GE(startFrame, battleFrom);
  EXPECT_LT(startFrame, endFrame);
  EXPECT_LT(endFrame, battleTo) << "the result comes before the menu button leaves the battle";

  int playerSpawns = 0, spawnsBeforeFirstLoss = 0, lossesBeforeEnd = 0, lossesAfterEnd = 0;
  int firstLoss = -1;
  for (const auto& d : run.Events("destroyed")) {
    const int f = d.at("frame");
    if (firstLoss < 0) firstLoss = f;
    (f <= endFrame ? lossesBeforeEnd : lossesAfterEnd) += 1;
  }
  for (const auto& s : run.Events("spawn")) {
    const int f = s.at("frame");
    EXPECT_TRUE(f >= battleFrom && f < battleTo) << s.dump();
    if (s.at("isPlayer") == true) ++playerSpawns;
    if (firstLoss < 0 || f < firstLoss) ++spawnsBeforeFirstLoss;
  }
  EXPECT_GE(playerSpawns, 1);
  EXPECT_GE(spawnsBeforeFirstLoss, 10) << "every spawn point creates its tank before the first loss";

  // The result follows from the losses: the winner's opponent lost the required count.
  const bool won = end.at("won");
  const int friendLosses = end.at("friendTotalKilled"), enemyLosses = end.at("enemyTotalKilled");
  EXPECT_GE(won ? enemyLosses : friendLosses, required);
  EXPECT_LT(won ? friendLosses : enemyLosses, required);
  EXPECT_GE(lossesBeforeEnd, required) << "each loss is a destroyed tank (cost 1 on the plains)";
  EXPECT_EQ(lossesBeforeEnd, friendLosses + enemyLosses);

  // After the result the tallies stand still and the battle goes on behind the result screen.
  for (const auto& f : run.Frames()) {
    if (f.at("frame") <= endFrame || f.at("scene") != "Battle_Plains") continue;
    EXPECT_EQ(f.at("score").at("isFinished"), true);
    EXPECT_EQ(f.at("score").at("friendTotalKilled"), friendLosses);
    EXPECT_EQ(f.at("score").at("enemyTotalKilled"), enemyLosses);
  }

  // The messages of the battle: the opening first, the result last, in German.
  std::vector<std::string> messages;
  for (const auto& m : run.Events("message"))
    if (m.at("frame") >= battleFrom && m.at("frame") < battleTo) messages.push_back(m.at("text"));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), Translation("German", "battle.mission_start"));
  EXPECT_EQ(messages.back(), Translation("German", won ? "battle.mission_clear" : "battle.mission_failed"));

  const auto frames = run.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().at("scene"), "Menu");
  EXPECT_EQ(frames.back().at("timeScale"), 1.0);
}

}  // namespace
}  // namespace tb::test
