#pragma once
// Runs the built program (TB_GAME_BINARY, set by the test's build) with arguments and collects
// what it prints and how it ends.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace tb::test {

struct ProgramRun {
  int exitCode = -1;   // -1 when the program could not be started or did not exit normally
  std::string output;  // standard output and standard error
};

// Runs a shell command line, its standard error joined to its output.
inline ProgramRun RunCommand(const std::string& commandLine) {
  ProgramRun run;
  const std::string command = commandLine + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// prefix: a command that runs the program (e.g. "env TMPDIR=/x" or "timeout 60"), or empty.
inline ProgramRun RunProgram(const std::string& args, const std::string& prefix = "") {
  return RunCommand(prefix + (prefix.empty() ? "" : " ") + std::string(TB_GAME_BINARY) + " " + args);
}

}  // namespace tb::test
