// tank-battle: the program. Parses the command line, sets up the engine's systems, loads the
// first scene and runs frames until the game quits or the requested run length is over.
#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/InstalledAssets.h"
#include "app/ReplayDataFolder.h"
#include "platform/storage/Paths.h"

int main(int argc, char** argv) {
  tb::UseInstalledAssets();
  bool help = false;
  tb::Result<tb::Options> options = tb::ParseCommandLine(argc, argv, help);
  if (!options) {
    std::fprintf(help ? stdout : stderr, "%s\n", options.error().c_str());
    return help ? 0 : 2;
  }
  // A folder that cannot keep the saves is refused, rather than a run that saves nothing.
  if (!options->dataDir.empty()) {
    tb::Result<std::filesystem::path> folder = tb::Paths::CheckDataDir(options->dataDir);
    if (!folder) {
      std::fprintf(stderr, "tank-battle: --data-dir %s: %s\n", options->dataDir.c_str(), folder.error().c_str());
      return 2;
    }
    options->dataDir = folder->string();
  }
  tb::ReplayDataFolder::RemoveStale();
  const int code = tb::RunGame(*options);
#ifdef __EMSCRIPTEN__
  // In the page main() already returned to the browser at the first frame; the program ends here.
  emscripten_force_exit(code);
#endif
  return code;
}
