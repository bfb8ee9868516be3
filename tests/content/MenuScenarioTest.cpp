// The menu as a player meets it on two days running: the program is started, the interstitial
// closed and the day's calendar tile claimed by tapping it; the next day the same data folder
// holds the balance and the calendar has moved on by one day.
#include <gtest/gtest.h>

#include "GameRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

struct Day {
  std::string date;
  std::string script;
};

GameRun StartMenu(const TempDir& data, const Day& day, const std::string& traceName) {
  return RunGame("--headless --trace-every 20 --data-dir " + data.path().string() + " --date " + day.date +
                     " --script " + Scenario(day.script),
                 (data / traceName).string());
}

// Balance in the frame records after frame `after` (the wallet's balance as the trace saw it).
std::vector<int> BalancesAfter(const GameRun& run, int after) {
  std::vector<int> out;
  for (const auto& f : run.Frames())
    if (f.at("frame").get<int>() > after) out.push_back(f.at("money").get<int>());
  return out;
}

TEST(MenuScenario, DayOneIsClaimedAndTheNextDayUnlocksDayTwo) {
  TempDir data;
  // Across a month's end: the calendar counts local calendar days.
  const GameRun first = StartMenu(data, {"2026-03-31", "menu_claim_day1.json"}, "day1.jsonl");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(first.ErrorLines(), 0) << first.output;
  ASSERT_EQ(first.Events("scene_loaded").size(), 1u);
  EXPECT_EQ(first.Events("scene_loaded")[0].at("scene"), "Menu");
  EXPECT_EQ(first.Events("scene_loaded")[0].at("buildIndex"), 0);
  const auto rewards1 = first.Events("reward");
  ASSERT_EQ(rewards1.size(), 1u) << first.output;
  EXPECT_EQ(rewards1[0].at("source"), "calendar");
  EXPECT_EQ(rewards1[0].at("day"), 1);
  EXPECT_EQ(rewards1[0].at("amount"), 100);
  const int claimedAt = rewards1[0].at("frame");
  const std::vector<int> before = BalancesAfter(first, -1);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.front(), 0);
  const std::vector<int> after = BalancesAfter(first, claimedAt);
  ASSERT_FALSE(after.empty()) << "no frame record after the claim";
  for (int balance : after) EXPECT_EQ(balance, 100);

  const GameRun second = StartMenu(data, {"2026-04-01", "menu_claim_day2.json"}, "day2.jsonl");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(second.ErrorLines(), 0) << second.output;
  const std::vector<int> start = BalancesAfter(second, -1);
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start.front(), 100) << "the balance survives the restart";
  // The script taps the collected day 1 first: only day 2 pays.
  const auto rewards2 = second.Events("reward");
  ASSERT_EQ(rewards2.size(), 1u) << second.output;
  EXPECT_EQ(rewards2[0].at("day"), 2);
  EXPECT_EQ(rewards2[0].at("amount"), 150);
  const std::vector<int> end = BalancesAfter(second, rewards2[0].at("frame"));
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(end.back(), 250);
}

// From the menu into a battle, paused there, and back to the menu through the pause screen.
TEST(MenuScenario, APlayerGoesFromTheMenuToThePlainsAndBackThroughThePauseScreen) {
  TempDir data;
  const GameRun run = StartMenu(data, {"2026-03-01", "menu_plains_pause_menu.json"}, "trace.jsonl");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.ErrorLines(), 0) << run.output;
  std::vector<std::string> scenes;
  for (const auto& e : run.Events("scene_loaded")) scenes.push_back(e.at("scene"));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Menu", "Battle_Plains", "Menu"}));
  ASSERT_EQ(run.Events("mission_start").size(), 1u);
  bool pausedInBattle = false;
  for (const auto& f : run.Frames())
    if (f.at("scene") == "Battle_Plains" && f.at("paused") == true) pausedInBattle = true;
  EXPECT_TRUE(pausedInBattle);
  const auto frames = run.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().at("scene"), "Menu");
  EXPECT_EQ(frames.back().at("timeScale"), 1.0) << "the menu runs again";
}

}  // namespace
}  // namespace tb::test
