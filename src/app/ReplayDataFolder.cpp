/*
 * Takes the data files a replay carries out of one folder and lays them out in a temporary one.
 * Create locks that folder under its hidden name, renames it and then fills it; the lock, held as
 * long as the object lives, tells RemoveStale that the folder is in use. Meanwhile a stop signal
 * is only noted in gStopSignal, and the destructor raises it again after its cleanup.
 */
#include "app/ReplayDataFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace tb {
namespace {
// A folder is made under a hidden name and takes this one once it is locked, so RemoveStale never
// sees a folder whose program has not locked it yet.
constexpr std::string_view kFolderPrefix = "tank-battle-replay-data-";

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// The handlers are in place while any folder lives; the dispositions before them come back after.
std::mutex gHandlersMutex;
// Living ReplayDataFolder objects, guarded by gHandlersMutex: going from 0 to 1 installs the
// handlers, going back to 0 restores the earlier ones.
int gFolders = 0;
struct sigaction gPrevious[std::size(kStopSignals)];

// Does nothing but a lock-free store, which a signal handler may do; logging or removing files
// here would not be allowed.
extern "C" void OnStopSignal(int signal) { gStopSignal.store(signal); }

void InstallHandlers() {
  std::lock_guard lock(gHandlersMutex);
  if (gFolders++ > 0) return;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    // Saved before the test for SIG_IGN, because RestoreHandlers puts back each entry, including
    // those of signals left ignored.
    sigaction(kStopSignals[i], nullptr, &gPrevious[i]);
    // A signal the program was told to ignore (nohup) stays ignored.
    if (gPrevious[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the process at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(kStopSignals[i], &action, nullptr);
  }
}

void RestoreHandlers() {
  std::lock_guard lock(gHandlersMutex);
  if (--gFolders > 0) return;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &gPrevious[i], nullptr);
}

}  // namespace

std::vector<ReplayFileEntry> ReplayDataFolder::Snapshot(const std::filesystem::path& folder) {
  std::vector<ReplayFileEntry> files;
  std::error_code ec;
  // increment(ec), not ++: nothing here throws out of a frame.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code e;
    // is_regular_file follows links, so a link to a regular file has to be ruled out by itself.
    if (!entry.is_regular_file(e) || entry.is_symlink(e)) continue;
    const std::string name = entry.path().filename().string();
    if (std::find(std::begin(kReplayDataFiles), std::end(kReplayDataFiles), name) == std::end(kReplayDataFiles)) continue;
    const uintmax_t size = entry.file_size(e);
    // Tested before reading, so a huge file is not loaded just to be dropped. The read gets the
    // limit too, as the file may grow in between.
    if (e || size > kMaxReplayDataFileBytes) {
      log::Info("replay: {} is not part of the replay ({} bytes)", entry.path().string(), size);
      continue;
    }
    Result<std::string> bytes = ReadTextFile(entry.path(), kMaxReplayDataFileBytes);
    if (!bytes) {
      log::Warning("replay: {}", bytes.error());
      continue;
    }
    files.push_back({name, std::move(*bytes)});
  }
  // By name, so the result does not depend on the order the directory gives.
  std::sort(files.begin(), files.end(), [](const ReplayFileEntry& a, const ReplayFileEntry& b) { return a.name < b.name; });
  return files;
}

// Installs the handlers before anything in Create can fail, so the destructor's RestoreHandlers
// has its match on each path.
ReplayDataFolder::ReplayDataFolder() { InstallHandlers(); }

Result<std::unique_ptr<ReplayDataFolder>> ReplayDataFolder::Create(const std::vector<ReplayFileEntry>& files,
                                                                   const std::filesystem::path& cacheFrom) {
  // Owned from here on: an early return below runs the destructor, which closes the lock and, once
  // path_ is set, removes the folder.
  std::unique_ptr<ReplayDataFolder> folder(new ReplayDataFolder());
  std::error_code ec;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
  std::string made = (temporary / ("." + std::string(kFolderPrefix) + "XXXXXX")).string();
  if (ec || !::mkdtemp(made.data())) return Fail("replay: cannot make a data folder to play in: {}", std::strerror(errno));
  // Reuses the six characters mkdtemp filled in: .tank-battle-replay-data-aB3xYz becomes
  // tank-battle-replay-data-aB3xYz.
  const std::filesystem::path path = temporary / (std::string(kFolderPrefix) + made.substr(made.size() - 6));
  folder->lock_ = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // flock holds the open directory, not its name, so the lock outlasts the rename.
  if (folder->lock_ < 0 || ::flock(folder->lock_, LOCK_EX | LOCK_NB) != 0 || ::rename(made.c_str(), path.c_str()) != 0) {
    // Kept now, since remove_all may change errno. path_ is still empty here, so the destructor
    // would not remove the hidden folder.
    const int error = errno;
    std::filesystem::remove_all(made, ec);
    return Fail("replay: cannot make a data folder to play in: {}", std::strerror(error));
  }
  folder->path_ = path;
  for (const ReplayFileEntry& f : files) {
    Result<std::filesystem::path> file = ResolveInside(folder->path_, f.name);
    if (!file) return Fail("replay: {}", file.error());
    if (Result<void> written = WriteFileAtomic(*file, f.bytes); !written) return Fail("replay: {}", written.error());
  }
  // The cache's own files only: a link in it is not followed out of the data folder.
  const std::filesystem::path cache = cacheFrom / "navmesh";
  if (!cacheFrom.empty() && std::filesystem::symlink_status(cache, ec).type() == std::filesystem::file_type::directory) {
    std::filesystem::create_directory(folder->path_ / "navmesh", ec);
    for (auto it = std::filesystem::directory_iterator(cache, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      std::error_code e;
      if (it->symlink_status(e).type() != std::filesystem::file_type::regular) continue;
      std::filesystem::copy_file(it->path(), folder->path_ / "navmesh" / it->path().filename(), e);
      if (e) log::Info("replay: {} was not copied ({}); its mesh is built anew", it->path().string(), e.message());
    }
  }
  return folder;
}

void ReplayDataFolder::RemoveStale() {
  std::error_code ec;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  for (auto it = std::filesystem::directory_iterator(temporary, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (!it->path().filename().string().starts_with(kFolderPrefix)) continue;
    // The flags make open fail on a link or a plain file that merely bears the prefix.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Held by a running program, or another user's: not ours to remove.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code e;
      std::filesystem::remove_all(it->path(), e);
      if (e) log::Warning("replay: cannot remove {}, left by a replay that did not end: {}", it->path().string(), e.message());
      else log::Info("replay: removed {}, left by a replay that did not end", it->path().string());
    }
    ::close(fd);
  }
}

int ReplayDataFolder::StopSignal() { return gStopSignal.load(); }

// The folder goes while its lock is still held, so no RemoveStale works on it at the same time.
// The handlers are restored before the raise, so that after the last folder the signal meets the
// disposition from before; exchange clears it, so it is raised once.
ReplayDataFolder::~ReplayDataFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  if (lock_ >= 0) ::close(lock_);
  RestoreHandlers();
  if (const int signal = gStopSignal.exchange(0); signal != 0) {
    log::Info("replay: stopped by signal {}", signal);
    ::raise(signal);
  }
}

}  // namespace tb
