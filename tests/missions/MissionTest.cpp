// The two missions played end to end: the built program runs headless with a fixed seed (and a
// script for the player's tank), and its trace shows how the battle went.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

// Fifteen minutes of game time: the longest a mission may take in these runs.
constexpr double kMissionSeconds = 15 * 60;
// The battle fades in from black over its first second; the opening line-up is made within it.
constexpr double kOpeningSeconds = 1;

struct Trace {
  int exitCode = -1;
  std::string output;                   // standard output and standard error
  std::vector<nlohmann::json> events;   // event records in order
  std::vector<nlohmann::json> frames;   // frame records in order

  std::vector<nlohmann::json> Events(const std::string& name) const {
    std::vector<nlohmann::json> found;
    for (const auto& e : events)
      if (e.at("event") == name) found.push_back(e);
    return found;
  }
  // Events of that name whose field equals value.
  template <class T> int Count(const std::string& name, const std::string& field, const T& value) const {
    int n = 0;
    for (const auto& e : events) n += e.at("event") == name && e.contains(field) && e.at(field) == value;
    return n;
  }
};

// Runs the program headless on scene with seed 1 until the mission has ended (the demo run stops
// then) or `seconds` of game time have passed, and reads its trace.
Trace Play(const std::string& scene, double seconds, const std::string& script = "") {
  TempDir dir;
  const std::string trace = (dir / "trace.jsonl").string();
  std::string command = "--headless --demo --scene " + scene +
                        " --seconds " + std::to_string(int(seconds)) + " --seed 1 --data-dir " +
                        dir.path().string() + " --trace " + trace;
  if (!script.empty()) command += std::string(" --script ") + TB_SOURCE_DIR + "/tests/scenarios/" + script;
  Trace t;
  const ProgramRun program = RunProgram(command);
  t.exitCode = program.exitCode;
  t.output = program.output;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json record = nlohmann::json::parse(line);
    if (record.at("type") == "event") t.events.push_back(std::move(record));
    else if (record.at("type") == "frame") t.frames.push_back(std::move(record));
  }
  return t;
}

// The mission's single end: decided by one side's losses reaching the required count.
void ExpectOneDecidedEnd(const Trace& t, int required) {
  const auto ends = t.Events("mission_end");
  ASSERT_EQ(ends.size(), 1u) << t.output;
  const auto& end = ends[0];
  EXPECT_LE(end.at("time").get<double>(), kMissionSeconds);
  const int friendLosses = end.at("friendTotalKilled"), enemyLosses = end.at("enemyTotalKilled");
  EXPECT_TRUE(friendLosses == required || enemyLosses == required) << end.dump();
  EXPECT_LE(friendLosses, required);
  EXPECT_LE(enemyLosses, required);
  EXPECT_EQ(end.at("won").get<bool>(), enemyLosses == required) << end.dump();
  // Every loss is a destroyed tank (no penalty zone on the plains).
  EXPECT_EQ(int(t.Events("destroyed").size()), friendLosses + enemyLosses);
}

TEST(BattlePlains, TheAiSidesFightTheMissionToItsEndWhileThePlayersTankStaysParked) {
  const Trace t = Play("Battle_Plains", kMissionSeconds);
  ASSERT_EQ(t.exitCode, 0) << t.output;
  ASSERT_EQ(t.Events("scene_loaded").size(), 1u);
  ASSERT_EQ(t.Events("mission_start").size(), 1u);
  EXPECT_EQ(t.Events("mission_start")[0].at("requiredKillCount"), 10);

  // The opening line-up: the player and three allies against six, all while the battle fades in
  // (the player's tank in the first frame of the battle, the others a few a frame).
  int friends = 0, enemies = 0, players = 0;
  for (const auto& spawn : t.Events("spawn")) {
    if (spawn.at("time").get<double>() > kOpeningSeconds) continue;
    if (spawn.at("isPlayer").get<bool>()) {
      EXPECT_EQ(spawn.at("frame").get<int>(), 2);
    }
    friends += spawn.at("relationship") == 0;
    enemies += spawn.at("relationship") == 1;
    players += spawn.at("isPlayer").get<bool>();
  }
  EXPECT_EQ(friends, 4);
  EXPECT_EQ(enemies, 6);
  EXPECT_EQ(players, 1);

  // Both sides' computer players lock on and shoot; the player's tank neither moves nor fires.
  EXPECT_GT(t.Count("lock", "tank", std::string("FriendTank_Urban")), 0);
  EXPECT_GT(t.Count("lock", "tank", std::string("EnemyTank_Desert")), 0);
  EXPECT_GT(t.Count("fire", "tank", std::string("FriendTank_Urban")), 0);
  EXPECT_GT(t.Count("fire", "tank", std::string("EnemyTank_Desert")), 0);
  EXPECT_EQ(t.Count("fire", "tank", std::string("PlayerTank")), 0);
  // Shells striking it may shove it a little; it never drives off its spawn point.
  double farthest = 0;
  for (const auto& frame : t.frames) {
    for (const auto& tank : frame.at("tanks")) {
      if (!tank.at("isPlayer").get<bool>() || tank.at("finish").get<bool>()) continue;
      const double dx = tank.at("position")[0].get<double>(), dz = tank.at("position")[2].get<double>() + 150;
      farthest = std::max(farthest, std::hypot(dx, dz));
    }
  }
  EXPECT_LT(farthest, 5.0);
  ExpectOneDecidedEnd(t, 10);
}

TEST(BattlePlains, AScriptedPlayerLocksOnFiresAndHisSideWins) {
  const Trace t = Play("Battle_Plains", kMissionSeconds, "plains_player_locks_and_fires.json");
  ASSERT_EQ(t.exitCode, 0) << t.output;
  // Tab locks the player's gun on hostile tanks; the held fire key shoots whenever it is loaded.
  int playerLocks = 0;
  for (const auto& lock : t.Events("lock"))
    playerLocks += lock.at("isPlayer").get<bool>() && lock.at("target") == "EnemyTank_Desert";
  EXPECT_GT(playerLocks, 3);
  const int shots = t.Count("fire", "tank", std::string("PlayerTank"));
  EXPECT_GT(shots, 10);
  // Reloading takes 4 s, so the player fires at most once per 4 s of the battle.
  const auto ends = t.Events("mission_end");
  ASSERT_EQ(ends.size(), 1u) << t.output;
  EXPECT_LE(shots, int(ends[0].at("time").get<double>() / 4) + 1);
  EXPECT_TRUE(ends[0].at("won").get<bool>()) << ends[0].dump();
  ExpectOneDecidedEnd(t, 10);
}

// Both missions load, line up their sides and open the battle with the opening message.
struct Opening {
  const char* scene;
  int required, friends, enemies;
};
void PrintTo(const Opening& c, std::ostream* os) { *os << c.scene; }

class Missions : public testing::TestWithParam<Opening> {};

TEST_P(Missions, OpenWithTheirLineUpAndRequiredCount) {
  const Opening& c = GetParam();
  const Trace t = Play(c.scene, 12);
  ASSERT_EQ(t.exitCode, 0) << c.scene << "\n" << t.output;
  ASSERT_FALSE(t.frames.empty()) << c.scene;
  EXPECT_EQ(t.frames.back().at("scene"), c.scene);
  ASSERT_EQ(t.Events("mission_start").size(), 1u) << c.scene;
  EXPECT_EQ(t.Events("mission_start")[0].at("requiredKillCount"), c.required) << c.scene;
  int friends = 0, enemies = 0;
  for (const auto& spawn : t.Events("spawn")) {
    if (spawn.at("time").get<double>() > kOpeningSeconds) continue;  // respawns come later
    friends += spawn.at("relationship") == 0;
    enemies += spawn.at("relationship") == 1;
  }
  EXPECT_EQ(friends, c.friends) << c.scene;
  EXPECT_EQ(enemies, c.enemies) << c.scene;
  EXPECT_EQ(t.Count("message", "text", std::string("Mission Start")), 1) << c.scene;
  EXPECT_EQ(t.output.find("[warning]"), std::string::npos) << c.scene << "\n" << t.output;
}

INSTANTIATE_TEST_SUITE_P(Both, Missions,
                         testing::Values(Opening{"Battle_Plains", 10, 4, 6}, Opening{"Battle_Town", 15, 5, 6}));

// The town's raiders skirt the streets and drive into the player's base: each one that gets there
// costs the player's side two losses without being destroyed. Whether a raider gets in or is shot
// at the gate depends on the whole battle, so the route is checked by the closest approach and the
// charge whenever one got in. The difficulty manager has cut the hostile tanks' durability to
// three quarters of 300.
TEST(BattleTown, RaidersDriveIntoTheBaseAndCostTwoLossesThereAndHostileTanksAreWeakened) {
  const Trace t = Play("Battle_Town", 100);
  ASSERT_EQ(t.exitCode, 0) << t.output;
  // The base's penalty zone, x -32..32, z -173..-151.
  double closest = 1e9;
  int penalties = 0;
  for (const auto& frame : t.frames) {
    for (const auto& tank : frame.at("tanks")) {
      if (tank.at("name") != "EnemyTank_Light") continue;
      const double x = tank.at("position")[0], z = tank.at("position")[2];
      closest = std::min(closest, std::hypot(std::max(std::abs(x) - 32, 0.0), std::max(std::abs(z + 162) - 11, 0.0)));
    }
    const int friendLosses = frame.at("score").at("friendTotalKilled");
    int destroyedSoFar = 0;
    for (const auto& e : t.events)
      destroyedSoFar += e.at("event") == "destroyed" && e.at("frame") <= frame.at("frame") &&
                        (e.at("tank") == "FriendTank_Urban" || e.at("tank") == "FriendTank_Heavy" ||
                         e.at("tank") == "PlayerTank");
    penalties = std::max(penalties, friendLosses - destroyedSoFar);
  }
  // The base's guards shoot most raiders at its gate, within some 15 m of the zone.
  EXPECT_LT(closest, 30) << "the raiders' route leads into the base";
  EXPECT_EQ(penalties % 2, 0) << "losses beyond the destroyed tanks come from the penalty zone, two a raider";
  const int charged = t.Count("message", "text", std::string("Lost 2 pts"));
  EXPECT_LE(charged, penalties / 2);
  EXPECT_EQ(charged > 0, penalties > 0);
  int hostileHits = 0;
  for (const auto& hit : t.Events("hit")) {
    if (!hit.contains("tank") || hit.at("tank") != "EnemyTank_Desert") continue;
    ++hostileHits;
    EXPECT_LE(hit.at("durability").get<double>(), 225.0) << hit.dump();
  }
  EXPECT_GT(hostileHits, 0);
}

}  // namespace
}  // namespace tb::test
