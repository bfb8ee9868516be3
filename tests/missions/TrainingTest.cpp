// The training ground's guided sequence played by the built program: a script drives, locks with
// Tab and holds the fire key; the trace shows the instructions come in their order, each after
// the player did what the one before asked, and the result at the end with every target gone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

TEST(Training, TheGuideLeadsFromDrivingToTheResultAsThePlayerDoesEachStep) {
  TempDir dir;
  const std::string trace = (dir / "trace.jsonl").string();
  const ProgramRun run = RunProgram("--headless --scene Battle_Training --seconds 125 --seed 2 --data-dir " +
                                    dir.path().string() + " --trace " + trace + " --script " + TB_SOURCE_DIR +
                                    "/tests/scenarios/training_guided_sequence.json");
  ASSERT_EQ(run.exitCode, 0) << run.output;

  std::vector<std::string> steps;
  std::vector<double> stepTimes;
  double firstMove = -1, firstLock = -1, firstFire = -1, completeAt = -1;
  int destroyed = 0, targets = -1;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    const auto r = nlohmann::json::parse(line);
    const double time = r.value("time", 0.0);
    if (r.at("type") == "frame" && firstMove < 0) {
      for (const auto& tank : r.at("tanks"))
        if (tank.value("isPlayer", false) && tank.value("speed", 0.0) > 1) firstMove = time;
    }
    if (r.at("type") != "event") continue;
    const std::string event = r.at("event");
    if (event == "training_step") {
      steps.push_back(r.at("step"));
      stepTimes.push_back(time);
    } else if (event == "lock" && r.value("isPlayer", false) && firstLock < 0) {
      firstLock = time;
    } else if (event == "fire" && r.value("tank", "") == "Player_Tank" && firstFire < 0) {
      firstFire = time;
    } else if (event == "destroyed") {
      ++destroyed;
    } else if (event == "training_complete") {
      completeAt = time;
      targets = r.at("targets");
    }
  }
  const std::vector<std::string> expected{"drive", "lock", "fire", "destroy", "done"};
  ASSERT_EQ(steps, expected) << run.output;
  // Each step ends only after the player did it.
  EXPECT_GT(firstMove, 0);
  EXPECT_GE(stepTimes[1], firstMove) << "driving done";
  EXPECT_GE(stepTimes[2], firstLock) << "locked on";
  EXPECT_GE(stepTimes[3], firstFire) << "fired";
  EXPECT_EQ(targets, 3);
  EXPECT_EQ(destroyed, 3);
  EXPECT_GE(completeAt, stepTimes[3]);
}

}  // namespace
}  // namespace tb::test
