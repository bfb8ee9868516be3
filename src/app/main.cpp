// tank-battle: the program. Parses the command line, sets up the engine's systems, loads the
// first scene and runs frames until the game quits or the requested run length is over.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/InstalledAssets.h"

int main(int argc, char** argv) {
  tb::UseInstalledAssets();
  bool help = false;
  tb::Result<tb::Options> options = tb::ParseCommandLine(argc, argv, help);
  if (!options) {
    std::fprintf(help ? stdout : stderr, "%s\n", options.error().c_str());
    return help ? 0 : 2;
  }
  return tb::RunGame(*options);
}
