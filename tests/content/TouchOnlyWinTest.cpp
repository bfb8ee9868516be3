// A whole battle on the plains won by touch alone: the built program plays an input script that
// has nothing but finger presses, drags and lifts, headless, and uses every action of the
// controls table on the way (drive, turn, stop, fire, the gun sight, zoom, turning the camera,
// locking by a tap and by the lock controls, releasing, the score tables, pause with its options
// and the layout editor). The script plays as a competent player does: it keeps the gun firing,
// keeps a tank locked (a tap in the lock area every 2 s, the lock cycled every 10 s) and keeps moving.
//
// Which side wins depends on the whole battle, so the run takes the first of a few fixed seeds in
// which the mission is won: a battle tuned harder still has to be won by this player in one of
// them, while a script that cannot lock, fire or kill by touch fails on every seed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "GameRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

constexpr const char* kScript = "plains_touch_only_win.json";
constexpr int kSeeds[] = {1, 2, 3};

TEST(TouchOnlyWin, TheScriptHasOnlyFingersAndUsesEveryControl) {
  std::ifstream in(Scenario(kScript));
  ASSERT_TRUE(in) << Scenario(kScript);
  const nlohmann::json script = nlohmann::json::parse(in);
  std::set<std::string> tapped, held, dragged;
  bool tapInLockArea = false, dragOnScreen = false;
  std::map<int, nlohmann::json> down;  // finger: what it pressed
  for (const nlohmann::json& a : script.at("actions")) {
    EXPECT_FALSE(a.contains("key_down") || a.contains("key_up")) << "a key in a touch-only script: " << a.dump();
    const int finger = a.value("finger", 0);
    if (a.contains("tap")) {
      if (a["tap"].is_string()) tapped.insert(a["tap"]);
      else tapInLockArea = true;
    }
    if (a.contains("down")) {
      down[finger] = a["down"];
      if (a["down"].is_string()) held.insert(a["down"]);
    }
    if (a.contains("move")) {
      if (down[finger].is_string()) dragged.insert(down[finger].get<std::string>());
      else dragOnScreen = true;
    }
  }
  for (const char* control : {"Button_Forward", "Button_Backward", "Button_Left", "Button_Right", "Button_Fire", "Button_Aim"})
    EXPECT_TRUE(held.count(control)) << control << " is held";
  for (const char* control : {"Button_Stop", "Button_Lock_Left", "Button_Lock_Right", "Button_Lock_Off", "Button_Pause",
                              "Allies_List", "Pause_Screen/Panel/Button_Options", "Pause_Screen/Panel/Button_Resume",
                              "Pause_Screen/Panel/Button_Edit_Controls"})
    EXPECT_TRUE(tapped.count(control)) << control << " is tapped";
  EXPECT_TRUE(dragged.count("Button_Zoom")) << "zoom is dragged from its button";
  EXPECT_TRUE(dragOnScreen) << "the camera is turned by a drag on the screen";
  EXPECT_TRUE(tapInLockArea) << "a tank is locked by a tap on it";
}

TEST(TouchOnlyWin, APlayerUsingOnlyTouchWinsTheBattleOnThePlains) {
  GameRun won;
  int seed = 0;
  std::string tried;
  for (int s : kSeeds) {
    TempDir dir;
    GameRun run = RunGame("--headless --demo --scene Battle_Plains --seconds 900 --seed " + std::to_string(s) +
                              " --data-dir " + dir.path().string() + " --script " + Scenario(kScript),
                          (dir / "trace.jsonl").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.ErrorLines(), 0) << "every widget the script names is there when it is pressed\n" << run.output;
    const auto ends = run.Events("mission_end");
    ASSERT_LE(ends.size(), 1u) << "seed " << s << "\n" << run.output;
    tried += " seed " + std::to_string(s) + ": " + (ends.empty() ? "no end in 15 minutes" : ends[0].dump());
    if (!ends.empty() && ends[0].at("won").get<bool>()) {
      won = std::move(run);
      seed = s;
      break;
    }
  }
  ASSERT_NE(seed, 0) << "the touch-only player lost on every seed:" << tried;
  SCOPED_TRACE("seed " + std::to_string(seed));
  // The player's gun locked, fired and destroyed tanks itself; the battle was paused by touch.
  int locks = 0, shots = 0;
  for (const auto& lock : won.Events("lock")) locks += lock.at("isPlayer").get<bool>();
  for (const auto& fire : won.Events("fire")) shots += fire.at("tank") == "PlayerTank";
  EXPECT_GE(locks, 5);
  EXPECT_GE(shots, 8);
  EXPECT_GE(won.Events("player_kill").size(), 1u);
  bool paused = false;
  for (const auto& frame : won.Frames()) paused |= frame.value("paused", false);
  EXPECT_TRUE(paused);
}

}  // namespace
}  // namespace tb::test
