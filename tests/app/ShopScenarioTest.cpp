// A new player in the menu: closes the advert and the calendar (claiming day 1), takes the free
// coins, buys and wears the medium tank's desert camouflage in the shop, and starts the plains
// battle, where the player's tank wears it. A second start on the same data folder, straight
// into the battle, restores the worn skin from the skin file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

#include "content/GameRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

// Objects painted with material after the scene named scene was loaded, as the trace saw them.
std::set<std::string> PaintedIn(const GameRun& run, const std::string& scene, const std::string& material) {
  std::set<std::string> out;
  bool inScene = false;
  for (const auto& r : run.trace) {
    if (r.value("type", "") != "event") continue;
    if (r.value("event", "") == "scene_loaded") inScene = r.value("scene", "") == scene;
    if (inScene && r.value("event", "") == "skin" && r.value("material", "") == material)
      out.insert(r.value("object", ""));
  }
  return out;
}

// The name of the player's tank in the frame records of scene.
std::string PlayerTankIn(const GameRun& run, const std::string& scene) {
  for (const auto& f : run.Frames()) {
    if (f.value("scene", "") != scene) continue;
    for (const auto& t : f.at("tanks"))
      if (t.value("isPlayer", false)) return t.value("name", "");
  }
  return "";
}

TEST(ShopScenario, ASkinBoughtInTheMenuIsWornByThePlayersTankInBattle) {
  TempDir data;
  const std::string common = "--headless --seed 5 --date 2026-03-01 --data-dir " + data.path().string();
  const GameRun run = RunGame(common + " --script " + Scenario("menu_buy_skin_then_plains.json"),
                              (data / "menu.jsonl").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.ErrorLines(), 0) << run.output;

  const auto purchases = run.Events("purchase");
  ASSERT_EQ(purchases.size(), 1u) << "the second tap on the owned skin wears it and buys nothing";
  EXPECT_EQ(purchases[0].at("container"), "MediumTank");
  EXPECT_EQ(purchases[0].at("skin"), "Desert");
  const int cost = purchases[0].at("cost");
  int balanceAfter = -1;
  for (const auto& m : run.Events("money"))
    if (m.at("frame") == purchases[0].at("frame")) balanceAfter = m.at("balance");
  EXPECT_EQ(balanceAfter, 200 - cost) << "the calendar and the free coins paid 200";

  std::vector<std::string> scenes;
  for (const auto& e : run.Events("scene_loaded")) scenes.push_back(e.at("scene"));
  ASSERT_EQ(scenes, (std::vector<std::string>{"Menu", "Battle_Plains"}));
  const std::string player = PlayerTankIn(run, "Battle_Plains");
  ASSERT_FALSE(player.empty());
  const std::set<std::string> desert = PaintedIn(run, "Battle_Plains", "Skin_Desert");
  for (const char* part : {"/MainBody", "/MainBody/Turret_Base", "/MainBody/Turret_Base/Cannon_Base",
                           "/MainBody/Turret_Base/Cannon_Base/Barrel_Base"})
    EXPECT_TRUE(desert.count(player + part)) << player + part << " is not painted desert";
  EXPECT_TRUE(PaintedIn(run, "Battle_Plains", "Skin_FactoryGreen").empty());
  // Only the player's tank wears the skin: the other tanks keep their side's camouflage.
  for (const std::string& painted : desert) EXPECT_TRUE(painted.starts_with(player + "/")) << painted;

  // The skin file holds the purchase.
  std::ifstream file(data / "skinData.txt");
  const auto saved = nlohmann::json::parse(file);
  bool found = false;
  for (const auto& c : saved.at("containers")) {
    if (c.at("containerName") != "MediumTank") continue;
    found = true;
    EXPECT_EQ(c.at("currentSkin"), "Desert");
    for (const auto& s : c.at("skins")) EXPECT_EQ(s.at("isOpened").get<bool>(), s.at("skinName") == "FactoryGreen" || s.at("skinName") == "Desert");
  }
  EXPECT_TRUE(found);

  const GameRun again = RunGame(common + " --scene Battle_Plains --frames 40", (data / "plains.jsonl").string());
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(again.ErrorLines(), 0) << again.output;
  const std::string player2 = PlayerTankIn(again, "Battle_Plains");
  ASSERT_FALSE(player2.empty());
  EXPECT_TRUE(PaintedIn(again, "Battle_Plains", "Skin_Desert").count(player2 + "/MainBody"));
}

}  // namespace
}  // namespace tb::test
