/*
 * Works out the folders the program reads and writes, from overrides, environment variables and
 * fallbacks. The setters store an absolute path in one mutex-guarded state. DataDir picks a folder
 * from it, creates it and caches the resolved form; DataDirHolding searches just that cache, so it
 * finds nothing until DataDir has succeeded. The asset getters build on AssetsDir and create no
 * folders.
 */
#include "platform/storage/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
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
  std::map<std::filesystem::path, std::filesystem::path> ready;  // data folders known to exist, resolved
  std::set<std::filesystem::path> failed;  // data folders whose creation failed (logged once)
};
State& S() {
  static State s;
  return s;
}

std::filesystem::path HomeDir() {
  // A relative HOME is passed over, as it would make the data folder depend on the working
  // directory.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  // Holds the strings pw points to, so pw_dir must be copied into the returned path before this
  // goes out of scope.
  char buffer[4096];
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
  // Keyed by the folder as given, not as resolved, so switching the override back and forth finds
  // each earlier entry. A hit skips the file system altogether.
  if (auto known = s.ready.find(dir); known != s.ready.end()) return known->second;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!error && std::filesystem::is_directory(dir, error)) {
    std::filesystem::path resolved = std::filesystem::canonical(dir, error);
    // When the links cannot be resolved, the folder is cached and returned as given.
    return s.ready.emplace(dir, error ? dir : std::move(resolved)).first->second;
  }
  // A failed folder never enters ready, so the next call tries to create it again; this set just
  // keeps the log to one line per folder.
  if (s.failed.insert(dir).second) {
    log::Error("cannot create the data folder {}: {}", dir.string(),
               error ? error.message() : std::string("a file of that name is in the way"));
  }
  return dir;
}

namespace {
// Relative folders are taken against the working directory of the moment they are set.
std::filesystem::path Absolute(std::filesystem::path folder) {
  // Empty must stay empty: DataDir and AssetsDir read it as "no override".
  if (folder.empty()) return folder;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  // Normalising is textual: with /home/u/game as working directory, "../data" becomes /home/u/data
  // without looking at symbolic links.
  return error ? folder : absolute.lexically_normal();
}
}  // namespace

void Paths::SetDataDir(std::filesystem::path folder) {
  folder = Absolute(std::move(folder));
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.dataDir = std::move(folder);
}

// Leaves the shared state alone: a folder that passes is used by DataDir only after SetDataDir.
Result<std::filesystem::path> Paths::CheckDataDir(const std::filesystem::path& folder) {
  const std::filesystem::path dir = Absolute(folder);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // A separate code, so that the reason create_directories failed is still in error for the
  // message.
  std::error_code kind;
  if (!std::filesystem::is_directory(dir, kind))
    return Fail("not a folder{}", error ? " (" + error.message() + ")" : std::string());
  std::filesystem::path resolved = std::filesystem::canonical(dir, error);
  if (error) return Fail("cannot resolve the folder: {}", error.message());
  // An unnamed file shows the folder takes files; a file system without them gets a named one.
  int fd = ::open(resolved.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // EOPNOTSUPP comes from a file system without unnamed files, EISDIR from a kernel that does not
  // know O_TMPFILE. Other errors are real refusals and get no second try.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    std::string probe = (resolved / ".write-check-XXXXXX").string();
    // mkostemp writes the chosen name over the X's in probe, which is then the name to unlink.
    fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(probe.c_str());
  }
  if (fd < 0) return Fail("cannot create files in the folder {}: {}", resolved.string(), std::strerror(errno));
  ::close(fd);
  return resolved;
}

std::filesystem::path Paths::DataDirHolding(const std::filesystem::path& path) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  std::filesystem::path holder;
  for (const auto& [given, dir] : s.ready) {
    // A comparison of text alone, against resolved folders: a path that reaches one through a
    // symbolic link does not match.
    const std::filesystem::path inside = path.lexically_relative(dir);
    // A first element ".." means path lies outside dir. The folder itself gives "." and so counts
    // as held.
    if (inside.empty() || *inside.begin() == "..") continue;
    // Data folders may nest, and the deepest wins: with /d and /d/sub both known, /d/sub/x belongs
    // to /d/sub.
    if (dir.native().size() > holder.native().size()) holder = dir;
  }
  return holder;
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

// Takes no lock here: AssetsDir locks the mutex, which is not recursive.
std::filesystem::path Paths::StreamingAssetsDir() { return AssetsDir() / "streaming"; }

std::filesystem::path Paths::ResourcesDir() { return AssetsDir() / "resources"; }

Result<std::filesystem::path> Paths::DataAssetPath(std::string_view name) {
  auto path = ResolveInside(ResourcesDir(), name);
  if (!path) return Failure{path.error()};
  // Appended as text because replace_extension would cut a dotted name: "a.b" must give
  // "a.b.json".
  return std::filesystem::path(path->string() + ".json");
}

}  // namespace tb
