// tank-battle: the program. Parses the command line, sets up the engine's systems, loads the
// first scene and runs frames until the game quits or the requested run length is over.
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
  bool help = false;
  tb::Result<tb::Options> options = tb::ParseCommandLine(argc, argv, help);
  if (!options) {
    std::fprintf(help ? stdout : stderr, "%s\n", options.error().c_str());
    return help ? 0 : 2;
  }
  const int code = tb::RunGame(*options);
#ifdef __EMSCRIPTEN__
  // In the page main() already returned to the browser at the first frame; the program ends here.
  emscripten_force_exit(code);
#endif
  return code;
}
