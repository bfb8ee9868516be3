#pragma once
// The persistent data folder as a replay carries it: the files a session starts from (the
// key-value store with the wallet, options and control layouts, the skin save), taken before
// anything opens them, and laid out again in a folder of its own when the replay plays, so that
// playing a replay never changes the player's saves.
//
// That folder never outlives its program: it is removed when this object goes; while it lives,
// SIGINT and SIGTERM stop the playback instead of the process (the next frame quits, the
// session ends as after a closed window), and once the folder is removed the process ends by
// that signal, as its sender asked. A program killed outright leaves its folder behind for
// RemoveStale at the next start.
#include <filesystem>
#include <vector>

#include "app/ReplayFile.h"
#include "platform/json/Result.h"

namespace tb {

class ReplayDataFolder {
 public:
  // The game's own files directly in folder (kReplayDataFiles); a file over
  // kMaxReplayDataFileBytes is left out with a note in the log.
  static std::vector<ReplayFileEntry> Snapshot(const std::filesystem::path& folder);

  // Makes a fresh folder below the system's temporary folder holding files, and, when
  // cacheFrom is given, a copy of its navigation mesh cache (keyed by the scenes' content, so
  // it changes nothing but the load time).
  static Result<std::unique_ptr<ReplayDataFolder>> Create(const std::vector<ReplayFileEntry>& files,
                                                          const std::filesystem::path& cacheFrom);
  // Removes the replay folders of this user that no running program holds (their program was
  // killed before it could remove them).
  static void RemoveStale();
  // The SIGINT or SIGTERM that arrived while a folder lived; 0 for none.
  static int StopSignal();

  ~ReplayDataFolder();
  ReplayDataFolder(const ReplayDataFolder&) = delete;
  ReplayDataFolder& operator=(const ReplayDataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  ReplayDataFolder();
  std::filesystem::path path_;
  int lock_ = -1;  // the folder, open and locked while it is in use
};

}  // namespace tb
