/*
 * Reads and writes whole files, and turns file names into paths that stay below a given folder.
 * The data-file functions first check the name as text with ResolveInside, then pass the path to
 * ReadTextFile or WriteFileAtomic, which look for symbolic links on disk through CheckNoLinks.
 * Writing goes through a temporary file in the target's folder, and RemoveStaleTemporaryFiles
 * recognises leftovers by the name pattern used there, so the two must change together. Failures
 * come back as Result values whose text names the file.
 */
#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/storage/Paths.h"

namespace tb {
namespace {
std::atomic<void (*)(const std::filesystem::path&)> gBeforeRename{nullptr};

std::string ErrnoText(int error) { return std::strerror(error); }

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    // A negative value means the open failed or Close() already ran.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error close() gives (a delayed write error, for instance).
  int Close() {
    const int r = ::close(fd_);
    // Cleared even when close() reports an error, because the number may already belong to another
    // file and the destructor must not close it again.
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// Says whether the final path entry is examined too. Replaced leaves it out, since a rename swaps
// the entry itself and does not follow it.
enum class LastEntry { Checked, Replaced };

// Inside the data folder no symbolic link is followed: a link placed there would make the game
// read or write a file elsewhere. Fails when an existing entry of path below its data folder is a
// link (the last one too unless the caller replaces it rather than opening it); true when path
// lies in a data folder.
Result<bool> CheckNoLinks(const std::filesystem::path& path, LastEntry last) {
  const std::filesystem::path root = Paths::DataDirHolding(path);
  if (root.empty()) return false;
  const std::filesystem::path inside = path.lexically_relative(root);
  // The walk starts below the root, so the data folder itself may be a link. For a/b.json it
  // examines a, then a/b.json, or just a with Replaced.
  std::filesystem::path at = root;
  for (auto part = inside.begin(); part != inside.end(); ++part) {
    at /= *part;
    if (last == LastEntry::Replaced && std::next(part) == inside.end()) break;
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) break;  // what follows does not exist yet
    if (S_ISLNK(st.st_mode))
      return Fail("{} is a symbolic link: the game follows no links inside its data folder {}", at.string(),
                  root.string());
  }
  return true;
}
}  // namespace

Result<std::string> ReadTextFile(const std::filesystem::path& path, size_t maxBytes) {
  Result<bool> inDataDir = CheckNoLinks(path, LastEntry::Checked);
  if (!inDataDir) return Fail("cannot read {}: {}", path.string(), inDataDir.error());
  // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; the type check below then
  // refuses it. O_NOFOLLOW covers the last entry becoming a link after CheckNoLinks looked at it.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (*inDataDir ? O_NOFOLLOW : 0)));
  if (fd.get() < 0) return Fail("cannot open {} for reading: {}", path.string(), ErrnoText(errno));
  struct stat st {};
  // Asking the descriptor rather than the path describes the very file that was opened.
  if (::fstat(fd.get(), &st) != 0) return Fail("cannot read {}: {}", path.string(), ErrnoText(errno));
  if (S_ISDIR(st.st_mode)) return Fail("cannot read {}: it is a folder", path.string());
  if (!S_ISREG(st.st_mode)) return Fail("cannot read {}: not a regular file", path.string());
  if (size_t(st.st_size) > maxBytes)
    return Fail("cannot read {}: {} bytes is larger than the limit of {} bytes", path.string(), st.st_size, maxBytes);
  // One byte more than the size fstat gave shows whether the file grew meanwhile.
  std::string text;
  // For a 10-byte file the buffer holds 11: the first read normally gives 10, the next gives 0 and
  // ends the loop, and the final resize drops the spare byte.
  text.resize(size_t(st.st_size) + 1);
  size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      if (done > maxBytes) return Fail("cannot read {}: larger than the limit of {} bytes", path.string(), maxBytes);
      // The buffer doubles, to at least 4096 bytes, but stops at one byte over the limit. With a
      // limit of 100, a full 11-byte buffer grows to 101, and filling that proves the file is too
      // large.
      text.resize(std::min(std::max<size_t>(text.size() * 2, 4096), maxBytes + 1));
    }
    const ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
    if (n < 0) {
      // A signal interrupted the call before it read anything, so it is simply repeated.
      if (errno == EINTR) continue;
      return Fail("cannot read {}: {}", path.string(), ErrnoText(errno));
    }
    if (n == 0) break;
    done += size_t(n);
  }
  text.resize(done);
  return text;
}

void SetBeforeRenameHookForTests(void (*hook)(const std::filesystem::path&)) { gBeforeRename = hook; }

// Writes and syncs a temporary file, then renames it over the target, so a reader of path finds
// either the old content or the complete new one. Failures up to and including the rename leave
// the old file as it was.
Result<void> WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return Fail("cannot write {}: not a file name", path.string());
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  // A link at the file's own place is replaced by the rename, never written through.
  if (Result<bool> checked = CheckNoLinks(path, LastEntry::Replaced); !checked)
    return Fail("cannot write {}: {}", path.string(), checked.error());

  // It sits in the target's own folder because rename cannot cross file systems. For save.json the
  // name looks like .save.json.tmp-a1B2c3.
  std::string temporary = (folder / ("." + name.string() + ".tmp-XXXXXX")).string();
  // mkostemp writes the chosen characters into the string, which is why it needs a mutable buffer
  // and why later steps can use the name.
  Fd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return Fail("cannot write {}: cannot create a temporary file: {}", path.string(), ErrnoText(errno));

  // The error number is passed in before unlink runs, since unlink may change errno.
  const auto fail = [&](std::string_view step, int error) -> Result<void> {
    ::unlink(temporary.c_str());
    return Fail("cannot write {}: {}: {}", path.string(), step, ErrnoText(error));
  };

  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    // write() may accept fewer bytes than asked, so the loop goes on from where it stopped.
    done += size_t(n);
  }
  struct stat st {};
  // mkostemp creates the file with mode 0600, so the permissions are set explicitly: those of the
  // regular file being replaced, or 0644 when there is none.
  const mode_t mode = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
  if (::fchmod(fd.get(), mode) != 0) return fail("chmod", errno);
  // Without this, a power loss after the rename could leave the new name pointing at incomplete
  // content.
  if (::fsync(fd.get()) != 0) return fail("fsync", errno);
  if (fd.Close() != 0) return fail("close", errno);

  // At this point the temporary file is complete and the target still has its old content.
  if (auto hook = gBeforeRename.load()) hook(temporary);

  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("rename", errno);

  // The rename itself is durable only once the folder is synced.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new content is already in place here; the failure means only that it might not survive a
  // crash.
  if (dir.get() < 0 || ::fsync(dir.get()) != 0)
    return Fail("wrote {}, but syncing its folder failed: {}", path.string(), ErrnoText(errno));
  return {};
}

// Takes the first free number, so earlier copies are kept: with .corrupt-1 and .corrupt-2 present,
// the file becomes .corrupt-3.
Result<std::filesystem::path> MoveAsideAsCorrupt(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path aside;
  for (int n = 1;; ++n) {
    aside = file.string() + ".corrupt-" + std::to_string(n);
    // symlink_status does not follow links, so even a dangling link counts as a taken name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) break;
  }
  std::filesystem::rename(file, aside, ec);
  if (ec) return Fail("cannot move {} aside to {}: {}", file.string(), aside.string(), ec.message());
  return aside;
}

namespace {
// ".<name>.tmp-" and the six characters mkostemp puts in place of XXXXXX.
bool IsTemporaryName(const std::string& name) {
  // Searching from the end copes with file names that contain the mark themselves. In
  // .save.json.tmp-a1B2c3 the mark is at 10 and the suffix starts at 15. A mark below 2 would
  // leave no name between the dot and it.
  const size_t mark = name.rfind(".tmp-");
  if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) return false;
  const std::string_view suffix = std::string_view(name).substr(mark + 5);
  return suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}
}  // namespace

// Sweeps the folder and its direct subfolders, no deeper, and returns how many files went. It does
// not look at a file's age, so it must not run during a WriteFileAtomic in the same place: the
// rename there would fail. A missing folder gives 0.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code ec;
  const auto sweep = [&](const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      std::error_code statError;
      // is_regular_file follows links, so links need their own test to be left alone.
      if (!entry.is_regular_file(statError) || entry.is_symlink(statError)) continue;
      if (!IsTemporaryName(entry.path().filename().string())) continue;
      if (std::filesystem::remove(entry.path(), statError)) ++removed;
    }
  };
  sweep(folder);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code statError;
    if (entry.is_directory(statError) && !entry.is_symlink(statError)) sweep(entry.path());
  }
  return removed;
}

// Works on the text of the name alone and does not touch the disk; links are the concern of
// CheckNoLinks.
Result<std::filesystem::path> ResolveInside(const std::filesystem::path& folder, std::string_view name,
                                            Subfolders subfolders) {
  if (name.empty()) return Fail("empty file name");
  const auto refuse = [&](std::string_view why) -> Result<std::filesystem::path> {
    return Fail("refused file name \"{}\": {}", name, why);
  };
  // System calls take C strings, so the path would be cut off at the NUL.
  if (name.find('\0') != std::string_view::npos) return refuse("contains a NUL byte");
  if (name.find('\\') != std::string_view::npos) return refuse("contains a backslash");
  if (name.front() == '/') return refuse("absolute paths are not allowed");
  if (subfolders == Subfolders::Refuse && name.find('/') != std::string_view::npos)
    return refuse("folder separators are not allowed");
  size_t start = 0;
  // The <= lets a trailing slash be caught: for "a/" the second round starts at 2, the length, and
  // finds an empty part.
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty()) return refuse("empty path part");
    if (part == "." || part == "..") return refuse("\".\" and \"..\" are not allowed");
    start = end + 1;
  }
  return folder / std::filesystem::path(std::string(name));
}

Result<std::filesystem::path> DataFilePath(std::string_view fileName, Subfolders subfolders) {
  Result<std::filesystem::path> path = ResolveInside(Paths::DataDir(), fileName, subfolders);
  if (!path) return path;
  // Runs here as well as in ReadTextFile, because callers may open the returned path by other
  // means.
  if (Result<bool> checked = CheckNoLinks(*path, LastEntry::Checked); !checked) return Failure{checked.error()};
  return path;
}

Result<std::filesystem::path> StreamingFilePath(std::string_view fileName, Subfolders subfolders) {
  return ResolveInside(Paths::StreamingAssetsDir(), fileName, subfolders);
}

Result<std::string> ReadDataFile(std::string_view fileName) {
  auto path = DataFilePath(fileName);
  if (!path) return Failure{path.error()};
  return ReadTextFile(*path);
}

Result<void> WriteDataFile(std::string_view fileName, std::string_view bytes) {
  // DataFilePath is not used because it refuses a link at the file's own place, whereas
  // WriteFileAtomic replaces such a link and checks the folders above it.
  auto path = ResolveInside(Paths::DataDir(), fileName);
  if (!path) return Failure{path.error()};
  return WriteFileAtomic(*path, bytes);
}

Result<std::string> ReadStreamingFile(std::string_view fileName) {
  auto path = StreamingFilePath(fileName);
  if (!path) return Failure{path.error()};
  return ReadTextFile(*path);
}

}  // namespace tb
