/*
 * Decides which folders hold saved data and assets, from overrides, the environment or the source
 * tree. One mutex-guarded State holds the overrides and remembers which data folders were created
 * or failed. DataDir creates its folder on demand, while the asset getters only build paths. The
 * setters make a folder absolute before storing it, so a later change of working directory does
 * not move it.
 */
#include "platform/storage/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"

#ifndef TB_SOURCE_DIR
#error "TB_SOURCE_DIR must name the source tree (set by the top-level CMakeLists.txt)"
#endif

namespace tb {
namespace {
struct State {
  std::mutex mutex;
  std::filesystem::path dataDir;
  std::filesystem::path assetsDir;
  std::set<std::filesystem::path> ready;   // data folders known to exist
  std::set<std::filesystem::path> failed;  // data folders whose creation failed (logged once)
};
State& S() {
  // Built on first use, so callers in other files' static initialisers find it ready.
  static State s;
  return s;
}

std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r returns 0 with found null when the user has no entry, so both are tested. The
  // strings in pw point into buffer, and the returned path copies them.
  if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return ".";
}

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "tank-battle";
  return HomeDir() / ".local" / "share" / "tank-battle";
}
}  // namespace

std::filesystem::path Paths::DataDir() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  std::filesystem::path dir = s.dataDir.empty() ? DefaultDataDir() : s.dataDir;
  // A folder already confirmed needs no further file system calls. A failed one is not skipped, so
  // each later call tries to create it again.
  if (s.ready.contains(dir)) return dir;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!error && std::filesystem::is_directory(dir, error)) {
    s.ready.insert(dir);
  } else if (s.failed.insert(dir).second) {
    log::Error("cannot create the data folder {}: {}", dir.string(),
               error ? error.message() : std::string("a file of that name is in the way"));
  }
  return dir;
}

namespace {
// Relative folders are taken against the working directory of the moment they are set.
std::filesystem::path Absolute(std::filesystem::path folder) {
  // Empty must stay empty, because the getters read it as "use the default".
  if (folder.empty()) return folder;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  return error ? folder : absolute.lexically_normal();
}
}  // namespace

void Paths::SetDataDir(std::filesystem::path folder) {
  folder = Absolute(std::move(folder));
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.dataDir = std::move(folder);
}

std::filesystem::path Paths::AssetsDir() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.assetsDir.empty()) return s.assetsDir;
  return std::filesystem::path(TB_SOURCE_DIR) / "assets";
}

void Paths::SetAssetsDir(std::filesystem::path folder) {
  folder = Absolute(std::move(folder));
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.assetsDir = std::move(folder);
}

// AssetsDir takes the lock itself, and the mutex is not recursive, so this must not be called with
// it held.
std::filesystem::path Paths::StreamingAssetsDir() { return AssetsDir() / "streaming"; }

std::filesystem::path Paths::ResourcesDir() { return AssetsDir() / "resources"; }

Result<std::filesystem::path> Paths::DataAssetPath(std::string_view name) {
  auto path = ResolveInside(ResourcesDir(), name);
  if (!path) return Failure{path.error()};
  // Appends to the string so that dots in the name survive: "tank.v2" becomes "tank.v2.json".
  return std::filesystem::path(path->string() + ".json");
}

}  // namespace tb
