#pragma once
// Whole-file reads and crash-safe whole-file writes, and the checks that keep file names given by
// data or callers inside the folder they are meant for.
//
// Inside the data folder (Paths::DataDir()) no symbolic link is followed: a read fails when the
// file or a folder on its way below the data folder is a link; a write fails when a folder on
// its way is one, and a link in the file's own place is replaced by the new file (its target is
// left as it was). Such errors name the link.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/json/Result.h"

namespace tb {

inline constexpr size_t kMaxTextFileBytes = size_t(64) << 20;

// Reads a regular file whole (bytes as they are; no newline conversion). Errors name the path:
// missing file, a folder, a device or pipe, or a file larger than maxBytes.
Result<std::string> ReadTextFile(const std::filesystem::path& path, size_t maxBytes = kMaxTextFileBytes);

// Replaces path's content in a way a crash cannot leave half-written: the bytes go to a temporary
// file in the same folder, which is fsynced, renamed over path, and the folder fsynced. On any
// failure the old file is left as it was and the temporary file is removed. The folder must exist.
// Keeps the permissions of an existing file; new files get 0644.
Result<void> WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Renames a damaged file to <file>.corrupt-<n>, n the first number not taken, and gives the new
// path; the file stays where it is when that fails.
Result<std::filesystem::path> MoveAsideAsCorrupt(const std::filesystem::path& file);

// Removes the temporary files an interrupted WriteFileAtomic left in folder and in its
// subfolders (".<name>.tmp-XXXXXX"; nothing else is touched) and gives how many went. Meant for
// the start of a run, when no write of this program is under way.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// Test seam: called inside WriteFileAtomic after the temporary file is written and synced, just
// before the rename. nullptr (the default) for none.
void SetBeforeRenameHookForTests(void (*hook)(const std::filesystem::path& temporaryFile));

enum class Subfolders { Refuse, Allow };

// folder/name, refusing names that could reach outside folder: empty names, absolute paths, "."
// or ".." parts, backslashes and NUL bytes; and any '/' unless subfolders are allowed.
Result<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view name,
                                            Subfolders subfolders = Subfolders::Refuse);

// A file of the persistent data folder (Paths::DataDir()); refused when the file or a folder on its
// way is a symbolic link, since the caller may open it in any way.
Result<std::filesystem::path> DataFilePath(std::string_view fileName, Subfolders subfolders = Subfolders::Refuse);
// A file of the read-only assets folder (Paths::StreamingAssetsDir()).
Result<std::filesystem::path> StreamingFilePath(std::string_view fileName,
                                                Subfolders subfolders = Subfolders::Refuse);

// Shorthands: resolve the name, then read or write atomically (a write replaces a link in the
// file's place, as WriteFileAtomic does).
Result<std::string> ReadDataFile(std::string_view fileName);
Result<void> WriteDataFile(std::string_view fileName, std::string_view bytes);
Result<std::string> ReadStreamingFile(std::string_view fileName);

}  // namespace tb
