// The battlefields hold the tank: the built program runs headless while a script holds one drive
// key from the start, straight at the boundary wall; the player's tank never crosses the wall,
// never falls below the map and is destroyed only by shells (never by the drive: no fall, no
// roll-over), and the warning comes up as it nears the wall.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

struct Case {
  const char* scene;
  const char* script;
  int seconds;
  double wall;  // z of the wall's inner face the drive heads for
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.scene; }

class Boundary : public testing::TestWithParam<Case> {};

TEST_P(Boundary, HoldingADriveKeyFromTheStartEndsAtTheWall) {
  const Case& c = GetParam();
  TempDir dir;
  const std::string trace = (dir / "trace.jsonl").string();
  const ProgramRun run = RunProgram(std::string("--headless --scene ") + c.scene + " --seconds " +
                                    std::to_string(c.seconds) + " --seed 1 --data-dir " + dir.path().string() +
                                    " --trace " + trace + " --trace-every 10 --script " + TB_SOURCE_DIR +
                                    "/tests/scenarios/" + c.script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  double nearest = 1e9, lowest = 1e9;
  bool warned = false, shotDead = false;
  int otherDeaths = 0;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    const auto r = nlohmann::json::parse(line);
    if (r.at("type") == "event" && r.at("event") == "boundary_warning" && r.at("shown").get<bool>()) warned = true;
    if (r.at("type") == "event" && r.at("event") == "hit" && r.value("tank", "") == "PlayerTank" &&
        r.value("destroyed", false))
      shotDead = true;
    if (r.at("type") == "event" && r.at("event") == "destroyed" && r.value("isPlayer", false)) {
      otherDeaths += !shotDead;
      shotDead = false;
    }
    if (r.at("type") != "frame") continue;
    for (const auto& tank : r.at("tanks")) {
      const auto& p = tank.at("position");
      lowest = std::min(lowest, p[1].get<double>());
      if (!tank.value("isPlayer", false) || tank.value("finish", false)) continue;
      const double lastZ = p[2].get<double>();
      nearest = std::min(nearest, std::fabs(c.wall - lastZ) * (std::fabs(lastZ) < std::fabs(c.wall) ? 1 : -1));
    }
  }
  EXPECT_LT(nearest, 8.0) << "the drive reached the wall";
  EXPECT_GT(nearest, -0.5) << "and never crossed it";
  EXPECT_GT(lowest, -5.0) << "no tank fell below the map";
  EXPECT_TRUE(warned) << "the warning came up near the wall";
  EXPECT_EQ(otherDeaths, 0) << "the player's tank died of something other than a shell";
}

INSTANTIATE_TEST_SUITE_P(Battlefields, Boundary,
                         testing::Values(Case{"Battle_Town", "town_hold_forward.json", 70, 184},
                                         Case{"Battle_Plains", "plains_hold_backward.json", 90, -220}));

}  // namespace
}  // namespace tb::test
