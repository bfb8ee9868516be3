#pragma once
// Where the game's files live. Set the overrides from the command line before the first use.
#include <filesystem>
#include <string_view>

#include "platform/json/Result.h"

namespace tb {

class Paths {
 public:
  // The persistent data folder: the SetDataDir folder (--data-dir), else
  // $XDG_DATA_HOME/tank-battle (when XDG_DATA_HOME is an absolute path), else
  // ~/.local/share/tank-battle. Created with its parents when missing and returned with the
  // symbolic links on the way to it resolved (inside it none is followed: see Files.h); a
  // failure to create it is logged once per folder, and the file operations in it then report
  // their own errors.
  static std::filesystem::path DataDir();
  // An empty path returns to the default.
  static void SetDataDir(std::filesystem::path folder);
  // Whether folder can serve as the data folder: created with its parents when missing, it must
  // be a folder this program can create files in (not a file, a device, a read-only or pseudo
  // file system). Returns it absolute, with symbolic links resolved; the error says what is wrong.
  static Result<std::filesystem::path> CheckDataDir(const std::filesystem::path& folder);
  // The data folder (one DataDir() has returned) that holds path, or an empty path when none
  // does. Creates nothing.
  static std::filesystem::path DataDirHolding(const std::filesystem::path& path);

  // Root of the game's assets: the SetAssetsDir folder, else assets/ of the source tree.
  static std::filesystem::path AssetsDir();
  static void SetAssetsDir(std::filesystem::path folder);
  // The read-only assets folder: AssetsDir()/streaming.
  static std::filesystem::path StreamingAssetsDir();
  // Data assets: AssetsDir()/resources.
  static std::filesystem::path ResourcesDir();
  // AssetsDir()/resources/<name>.json; names that would leave the folder are refused.
  static Result<std::filesystem::path> DataAssetPath(std::string_view name);
};

}  // namespace tb
