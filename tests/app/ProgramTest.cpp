// Runs the built program the way a player or a script does and reads what it leaves behind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "support/TempDir.h"
#include "support/ProgramRun.h"

namespace tb::test {
namespace {


// Checks the command line by calling ParseCommandLine directly, then by starting the whole program
// and reading its exit code, its output and the files it leaves. A bad argument shows as a failed
// result in the first case and as exit code 2 in the second. Runs that get as far as playing are
// pointed at a temporary folder, through --data-dir or, for the demo, XDG_DATA_HOME.
TEST(CommandLine, OptionsAndTheirErrors) {
  bool help = false;
  const char* good[] = {"tank-battle", "--headless", "--scene", "2", "--frames", "9", "--seed", "7", "--date", "2026-03-01"};
  Result<Options> o = ParseCommandLine(10, good, help);
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->scene, "2");
  EXPECT_EQ(*o->frames, 9);
  EXPECT_EQ(o->seed, 7u);
  // Either option is accepted alone; the pair is refused.
  const char* both[] = {"tank-battle", "--frames", "9", "--seconds", "3"};
  EXPECT_FALSE(ParseCommandLine(5, both, help).ok());
  const char* level[] = {"tank-battle", "--log-level", "loud"};
  EXPECT_FALSE(ParseCommandLine(3, level, help).ok());
  // A request for help also comes back as a failed result, and the help flag is what tells it from
  // a mistake.
  const char* helpArgs[] = {"tank-battle", "--help"};
  EXPECT_FALSE(ParseCommandLine(2, helpArgs, help).ok());
  EXPECT_TRUE(help);
}

TEST(Program, BadArgumentsAndUnknownScenesExitWithTwoAndOneMessage) {
  TempDir data;
  // Should a bad value be accepted by mistake, the run still ends after two frames, without a
  // window.
  const std::string base = "--headless --frames 2 --data-dir " + data.path().string();
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--no-such-option", "--no-such-option"},
      {base + " --scene No_Such_Scene", "--scene No_Such_Scene: no scene of that name"},
      {base + " --scene 999", "--scene 999: no scene has that build index"},
      {base + " --date 2026-02-30", "--date 2026-02-30"},
      {base + " --system-language Klingon", "--system-language Klingon"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = RunProgram(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

// The demo `make run` plays without a display: its first line says which side is which and what
// the figures mean, its first progress line counts tanks already out, it ends saying how to play
// in a window, and it leaves the player's data folder (XDG_DATA_HOME) untouched.
TEST(Program, TheDemoExplainsItselfAndNeverWritesIntoThePlayersSaves) {
  TempDir home;
  const char* before = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer getenv returned. Afterwards the pointer
  // serves only to tell whether the variable was set.
  const std::string saved = before ? before : "";
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const ProgramRun r = RunProgram("--demo --seconds 25 --log-level warning");
  // Restored before the first ASSERT, which would leave the test early with the changed variable
  // still in place. A variable that was unset is removed again, not left empty.
  if (before) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("\"friends\" are the player's side"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\"losses A : B\""), std::string::npos) << r.output;
  const size_t first = r.output.find("demo  0:");
  ASSERT_NE(first, std::string::npos) << r.output;
  int friends = 0, enemies = 0;
  // The clock is matched but not stored, so sscanf returns 2 when both counts were read: "demo
  // 0:05 friends in action 4, enemies in action 5" gives 4 and 5.
  ASSERT_EQ(std::sscanf(r.output.c_str() + first, "demo %*d:%*d friends in action %d, enemies in action %d", &friends, &enemies), 2)
      << r.output.substr(first, 120);
  EXPECT_GT(friends, 0);
  EXPECT_GT(enemies, 0);
  const size_t howTo = r.output.rfind("demo: to play yourself");
  ASSERT_NE(howTo, std::string::npos) << r.output;
  EXPECT_GT(howTo, first);
  EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "the demo played in a folder of its own";
}

TEST(Program, HeadlessRunWritesFrameEventAndLogRecords) {
  TempDir dir;
  const std::string trace = (dir / "trace.jsonl").string();
  const ProgramRun r = RunProgram("--headless --frames 80 --trace-every 40 --data-dir " + dir.path().string() + " --trace " + trace);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(trace);
  std::string line;
  int frames = 0, sceneLoaded = 0, logs = 0;
  while (std::getline(in, line)) {
    // A line that is not valid JSON throws here and fails the test.
    const auto record = nlohmann::json::parse(line);
    const std::string type = record.at("type");
    if (type == "frame") {
      ++frames;
      EXPECT_EQ(record.at("frame").get<int>() % 40, 0);
      EXPECT_TRUE(record.contains("scene") && record.contains("timeScale") && record.contains("paused"));
    }
    if (type == "event" && record.at("event") == "scene_loaded") ++sceneLoaded;
    if (type == "log") ++logs;
  }
  // One frame record for every 40 frames makes two in a run of 80.
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(sceneLoaded, 1);
  EXPECT_GE(logs, 1);
}

}  // namespace
}  // namespace tb::test
