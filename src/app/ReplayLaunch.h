#pragma once
// Starting the program anew in this process (exec of the running executable, no shell): a replay
// plays in a fresh process so that nothing the session before it left behind can change it, and a
// replay started from the result screen goes back to the game the same way.
#include <string>
#include <vector>

namespace tb {

// Replaces the process with the program run with args (without argv[0]). Returns only when that
// fails, with the error logged.
void ExecProgram(const std::vector<std::string>& args);

}  // namespace tb
