// Scripted runs of the program: an input script presses the on-screen controls by name and the
// trace shows what the player's tank did.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace tb::test {
namespace {

struct Sample {
  double time;
  float z, speed;
};

TEST(Scenario, HoldingForwardDrivesTheTankAndStopBrakesIt) {
  TempDir dir;
  const std::string trace = (dir / "trace.jsonl").string();
  const std::string command = std::string(TB_GAME_BINARY) + " --headless --scene Battle_Training --seed 3 --data-dir " +
                              dir.path().string() + " --script " + TB_SOURCE_DIR +
                              "/tests/scenarios/drive_forward_and_stop.json --trace-every 4 --trace " + trace +
                              " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::vector<Sample> player;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const auto r = nlohmann::json::parse(line);
    if (r["type"] != "frame") continue;
    for (const auto& t : r["tanks"])
      if (t["isPlayer"]) player.push_back({r["time"], t["position"][2], t["speed"]});
  }
  ASSERT_FALSE(player.empty());
  auto at = [&](double time) {
    for (const Sample& s : player)
      if (s.time >= time) return s;
    return player.back();
  };
  // Forward is held from 1 s to 5 s on level ground, Stop from 5 s.
  EXPECT_GE(at(5.0).z - at(1.0).z, 10.0f);
  EXPECT_LT(at(8.0).speed, 0.1f);
  EXPECT_NEAR(at(9.5).z, at(8.0).z, 0.2f);
}

}  // namespace
}  // namespace tb::test
