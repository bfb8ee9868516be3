/*
 * Works out the assets folder from the path of the running executable and hands it to Paths, which
 * is left alone when the executable's path cannot be read or the scene index is not there.
 */
#include "app/InstalledAssets.h"

#include <system_error>

#include "platform/storage/Paths.h"

namespace tb {

std::filesystem::path InstalledAssetsDir(const std::filesystem::path& program) {
  // For /usr/bin/game the two parent steps give /usr, hence /usr/share/tank-battle.
  const std::filesystem::path assets = program.parent_path().parent_path() / "share" / "tank-battle";
  std::error_code error;
  return std::filesystem::is_regular_file(assets / "scenes" / "index.json", error) ? assets : std::filesystem::path();
}

void UseInstalledAssets() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  if (const std::filesystem::path assets = InstalledAssetsDir(program); !assets.empty()) Paths::SetAssetsDir(assets);
}

}  // namespace tb
