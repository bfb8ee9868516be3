#pragma once
// Where an installed program finds its assets: <prefix>/share/tank-battle, beside the
// <prefix>/bin that holds the program, whatever the prefix and the working directory.
#include <filesystem>

namespace tb {

// The assets folder of an installation next to program (its scenes/index.json present), or
// empty when program does not run from one (a build folder uses the source tree's assets).
std::filesystem::path InstalledAssetsDir(const std::filesystem::path& program);

// Points Paths at the installed assets when this process runs from an installation.
void UseInstalledAssets();

}  // namespace tb
