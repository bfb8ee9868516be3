#pragma once
// Runs the built program headless, the way a player's restarts do, and reads the trace it leaves.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace tb::test {

struct GameRun {
  int exitCode = -1;
  std::string output;                  // standard output and standard error
  std::vector<nlohmann::json> trace;  // one record per line

  // The event records named event, in order.
  std::vector<nlohmann::json> Events(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (const auto& r : trace)
      if (r.value("type", "") == "event" && r.value("event", "") == event) out.push_back(r);
    return out;
  }
  std::vector<nlohmann::json> Frames() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : trace)
      if (r.value("type", "") == "frame") out.push_back(r);
    return out;
  }
  int ErrorLines() const {
    int n = 0;
    for (const auto& r : trace)
      if (r.value("type", "") == "log" && r.value("level", "") == "error") ++n;
    return n;
  }
};

// Runs tank-battle with args (a --trace FILE is added) and reads the trace back.
inline GameRun RunGame(const std::string& args, const std::string& traceFile) {
  GameRun run;
  const ProgramRun program = RunProgram(args + " --trace " + traceFile);
  run.exitCode = program.exitCode;
  run.output = program.output;
  std::ifstream in(traceFile);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) run.trace.push_back(nlohmann::json::parse(line));
  return run;
}

// A scenario script of the repository (tests/scenarios/NAME).
inline std::string Scenario(const std::string& name) { return std::string(TB_SOURCE_DIR) + "/tests/scenarios/" + name; }

}  // namespace tb::test
