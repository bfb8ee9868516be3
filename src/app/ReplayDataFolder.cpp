/*
 * Copies the game's save files out of a real data folder into memory and lays such copies out
 * again on disk in a temporary folder. Snapshot does the first half and skips what it cannot take,
 * so one unreadable file costs only itself. Create does the second half and is strict: a file it
 * cannot place fails the whole call. The object it returns owns the folder and deletes it in its
 * destructor, so it must outlive every user of the path.
 */
#include "app/ReplayDataFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace tb {
namespace {
constexpr uintmax_t kMaxFileBytes = uintmax_t(4) << 20;
// The files the game keeps in the data folder: the key-value store (with SQLite's write-ahead
// log of a session that did not close it) and the skin save. The language table's copy is
// refreshed from the assets before every read, so it needs no place here.
constexpr std::string_view kGameFiles[] = {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-journal", "skinData.txt"};

}  // namespace

std::vector<ReplayFileEntry> ReplayDataFolder::Snapshot(const std::filesystem::path& folder) {
  std::vector<ReplayFileEntry> files;
  // A folder that is missing or cannot be opened sets ec at once, and the result is an empty list.
  std::error_code ec;
  // increment(ec), not ++: nothing here throws out of a frame.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    // A second error code, because trouble with one entry must only skip it, while an error in ec
    // ends the walk.
    std::error_code e;
    // is_regular_file follows links, so a link to a file passes it and needs the second test.
    if (!entry.is_regular_file(e) || entry.is_symlink(e)) continue;
    const std::string name = entry.path().filename().string();
    if (std::find(std::begin(kGameFiles), std::end(kGameFiles), name) == std::end(kGameFiles)) continue;
    const uintmax_t size = entry.file_size(e);
    if (e || size > kMaxFileBytes) {
      log::Info("replay: {} is not part of the replay ({} bytes)", entry.path().string(), size);
      continue;
    }
    Result<std::string> bytes = ReadTextFile(entry.path(), size_t(kMaxFileBytes));
    if (!bytes) {
      log::Warning("replay: {}", bytes.error());
      continue;
    }
    files.push_back({name, std::move(*bytes)});
  }
  // Directory order is unspecified; sorting gives the same list for the same files.
  std::sort(files.begin(), files.end(), [](const ReplayFileEntry& a, const ReplayFileEntry& b) { return a.name < b.name; });
  return files;
}

Result<std::unique_ptr<ReplayDataFolder>> ReplayDataFolder::Create(const std::vector<ReplayFileEntry>& files,
                                                                   const std::filesystem::path& cacheFrom) {
  std::error_code ec;
  // mkdtemp overwrites the six X in place, so pattern holds the real folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "tank-battle-replay-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) return Fail("replay: cannot make a data folder to play in: {}", std::strerror(errno));
  // Owned from here on: each later return with an error also removes the half-filled folder.
  std::unique_ptr<ReplayDataFolder> folder(new ReplayDataFolder(pattern));
  for (const ReplayFileEntry& f : files) {
    Result<std::filesystem::path> path = ResolveInside(folder->path_, f.name);
    if (!path) return Fail("replay: {}", path.error());
    if (Result<void> written = WriteFileAtomic(*path, f.bytes); !written) return Fail("replay: {}", written.error());
  }
  const std::filesystem::path cache = cacheFrom / "navmesh";
  if (!cacheFrom.empty() && std::filesystem::is_directory(cache, ec)) {
    std::filesystem::copy(cache, folder->path_ / "navmesh", std::filesystem::copy_options::recursive, ec);
    if (ec) log::Info("replay: the navigation mesh cache was not copied ({}); meshes are built anew", ec.message());
  }
  return folder;
}

ReplayDataFolder::~ReplayDataFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tb
