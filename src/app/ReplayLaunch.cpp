/*
 * Replaces the running process with a new run of its own executable, passing the given arguments.
 */
#include "app/ReplayLaunch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/log/Log.h"

namespace tb {

void ExecProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = "tank-battle";
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A successful exec discards what stdio still buffers, so both streams are written out first.
  std::fflush(stdout);
  std::fflush(stderr);
  ::execv("/proc/self/exe", argv.data());
  log::Error("cannot start the program again: {}", std::strerror(errno));
}

}  // namespace tb
