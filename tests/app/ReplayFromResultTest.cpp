// The result screen's "Replay last battle" as a player uses it: a battle fought by script to its
// result on the plains, the button tapped, the replay played in the same program (on the same
// platform, into the same trace), the battle back behind its result screen with the same figures,
// and the result screen's menu button working there; the replay leaves the saves alone.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "content/GameRun.h"
#include "platform/storage/KeyValueStore.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

constexpr const char* kPanel = "Battle_Flow/Result_Canvas/Panel/";

// The plains playthrough's script (a battle to its result, the menu button at 410 s), with the
// replay button tapped in place of the menu button; the menu button follows once the battle is
// back, then the program quits.
std::string ReplayScript(const std::filesystem::path& folder) {
  std::ifstream in(Scenario("menu_plains_result_menu.json"));
  nlohmann::json script = nlohmann::json::parse(in);
  nlohmann::json& actions = script.at("actions");
  for (nlohmann::json& a : actions)
    if (a.value("tap", "") == std::string(kPanel) + "Button_Menu") a["tap"] = std::string(kPanel) + "Button_Replay";
  actions.erase(std::remove_if(actions.begin(), actions.end(), [](const nlohmann::json& a) { return a.contains("quit"); }),
                actions.end());
  actions.push_back({{"at", 412.0}, {"tap", std::string(kPanel) + "Button_Menu"}});
  actions.push_back({{"at", 414.0}, {"quit", true}});
  const std::filesystem::path file = folder / "replay_from_result.json";
  std::ofstream(file) << script.dump(1);
  return file.string();
}

// The index of the first log record whose text starts with prefix, or the trace's size.
size_t LogAt(const GameRun& run, const std::string& prefix, size_t from = 0) {
  for (size_t i = from; i < run.trace.size(); ++i)
    if (run.trace[i].value("type", "") == "log" && run.trace[i].value("text", "").starts_with(prefix)) return i;
  return run.trace.size();
}

// The frame and event records of trace[from, to), as text.
std::vector<std::string> FramesAndEvents(const GameRun& run, size_t from, size_t to) {
  std::vector<std::string> out;
  for (size_t i = from; i < to && i < run.trace.size(); ++i)
    if (run.trace[i].value("type", "") != "log") out.push_back(run.trace[i].dump());
  return out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ReplayFromResult, PlaysInTheSameProgramAndBringsTheResultScreenBackWithItsFigures) {
  TempDir data;
  TempDir temporary;
  {
    auto store = KeyValueStore::Open(data / "prefs.sqlite");
    ASSERT_TRUE(store) << store.error();
    (*store)->SetInt("playerMoney", 777);
  }
  const GameRun run = RunGame("--headless --seed 5 --trace-every 40 --date 2026-03-01 --system-language German --data-dir " +
                                  data.path().string() + " --script " + ReplayScript(temporary.path()),
                              (data / "trace.jsonl").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.ErrorLines(), 0) << run.output;
  // One window-or-headless platform for the whole run: the replay started no program of its own.
  EXPECT_EQ(Count(run.output, "platform: "), 1u) << run.output;

  const size_t replayFrom = LogAt(run, "replay: playing ");
  const size_t returnFrom = LogAt(run, "replay: back to the battle: ", replayFrom);
  const size_t backAt = LogAt(run, "replay: back in the battle at frame ", returnFrom);
  ASSERT_LT(backAt, run.trace.size()) << run.output;

  // The battle as fought up to the tap, and as the replay played it: the same frames and events.
  const std::vector<std::string> fought = FramesAndEvents(run, 0, replayFrom);
  ASSERT_GT(fought.size(), 100u);
  EXPECT_EQ(FramesAndEvents(run, replayFrom, returnFrom), fought);
  EXPECT_NE(run.output.find("replay: the battle ended as recorded (losses "), std::string::npos) << run.output;

  // The figures the result screen showed when the button was tapped.
  nlohmann::json left;
  for (size_t i = 0; i < replayFrom; ++i)
    if (run.trace[i].value("type", "") == "frame") left = run.trace[i];
  ASSERT_TRUE(left.is_object());
  ASSERT_EQ(left.at("scene"), "Battle_Plains");
  const nlohmann::json score = left.at("score");
  ASSERT_EQ(score.at("isFinished"), true) << "the battle had its result when the replay button was tapped";
  const int money = left.at("money");
  const std::string figures = fmt::format("losses {} : {}, {}, {} coins", score.at("friendTotalKilled").get<int>(),
                                          score.at("enemyTotalKilled").get<int>(), score.at("won").get<bool>() ? "won" : "lost",
                                          money);
  EXPECT_NE(run.trace[backAt].at("text").get<std::string>().find("(" + figures + ")"), std::string::npos)
      << run.trace[backAt].dump();

  // Back behind the result screen: the frames go on from the tap with the same tallies, until the
  // result screen's menu button takes the player to the menu.
  int framesBack = 0;
  std::vector<std::string> scenes;
  for (size_t i = backAt; i < run.trace.size(); ++i) {
    const nlohmann::json& r = run.trace[i];
    if (r.value("event", "") == "scene_loaded") scenes.push_back(r.at("scene"));
    if (r.value("type", "") != "frame" || r.at("scene") != "Battle_Plains") continue;
    ++framesBack;
    EXPECT_GT(r.at("frame").get<int>(), left.at("frame").get<int>());
    EXPECT_EQ(r.at("score"), score);
    EXPECT_EQ(r.at("money"), money);
  }
  EXPECT_GT(framesBack, 0);
  EXPECT_EQ(scenes, std::vector<std::string>{"Menu"});

  // The saves: the battle's coins once, and one replay file (the replay recorded none of its own).
  auto store = KeyValueStore::Open(data / "prefs.sqlite");
  ASSERT_TRUE(store) << store.error();
  EXPECT_EQ((*store)->GetInt("playerMoney", -1), money);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data / "replays"), {}), 1);
}

}  // namespace
}  // namespace tb::test
