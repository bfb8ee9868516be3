#pragma once
// The persistent data folder as a replay carries it: the files a session starts from (the
// key-value store with the wallet, options and control layouts, the skin save, the language
// table copy), taken before anything opens them, and laid out again in a folder of its own when
// the replay plays, so that playing a replay never changes the player's saves.
#include <filesystem>
#include <vector>

#include "app/ReplayFile.h"
#include "platform/json/Result.h"

namespace tb {

class ReplayDataFolder {
 public:
  // The game's own files directly in folder (the key-value store with its write-ahead log, the
  // skin save); a file over 4 MiB is left out with a note in the log.
  static std::vector<ReplayFileEntry> Snapshot(const std::filesystem::path& folder);

  // Makes a fresh folder below the system's temporary folder holding files, and, when
  // cacheFrom is given, a copy of its navigation mesh cache (keyed by the scenes' content, so
  // it changes nothing but the load time). The folder is removed when this object goes.
  static Result<std::unique_ptr<ReplayDataFolder>> Create(const std::vector<ReplayFileEntry>& files,
                                                          const std::filesystem::path& cacheFrom);
  ~ReplayDataFolder();
  ReplayDataFolder(const ReplayDataFolder&) = delete;
  ReplayDataFolder& operator=(const ReplayDataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ReplayDataFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace tb
