#pragma once
#include "app/CommandLine.h"

namespace tb {

// Runs the game with these options; returns the process exit code (0 normal end, 2 bad
// arguments or a scene that fails to load).
int RunGame(const Options& options);

}  // namespace tb
