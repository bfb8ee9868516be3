/*
 * Reads and writes whole files through POSIX descriptors, reporting failure as false with a
 * message in outError. The reader takes the size from fstat and loops until the buffer is full.
 * The writer fills and flushes a sibling file before renaming it over path, so a failure up to
 * then leaves the old content in place.
 */
#include "platform/navigation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace tb::nav {

namespace {
std::string Errno() { return std::strerror(errno); }
}  // namespace

// After a failed read outBytes may be resized and partly filled, so callers must not use it.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& outBytes,
                   std::string& outError) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    outError = fmt::format("cannot open {}: {}", path.string(), Errno());
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    outError = fmt::format("cannot stat {}: {}", path.string(), Errno());
    ::close(fd);
    return false;
  }
  outBytes.resize(std::size_t(st.st_size));
  std::size_t got = 0;
  while (got < outBytes.size()) {
    const ssize_t n = ::read(fd, outBytes.data() + got, outBytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before the size fstat gave; without this exit the loop would not
    // end.
    if (n <= 0) {
      outError = fmt::format("cannot read {}: {}", path.string(), n < 0 ? Errno() : "file shrank");
      ::close(fd);
      return false;
    }
    got += std::size_t(n);
  }
  ::close(fd);
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string& outError) {
  std::error_code ec;
  // A bare file name has no parent, so the current folder stands in for it.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    outError = fmt::format("cannot create folder {}: {}", folder.string(), ec.message());
    return false;
  }
  std::filesystem::path temp = path;
  // The process id keeps two processes that write the same path off each other's temporary file.
  temp += fmt::format(".tmp{}", ::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    outError = fmt::format("cannot create {}: {}", temp.string(), Errno());
    return false;
  }
  std::size_t put = 0;
  bool ok = true;
  while (put < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    put += std::size_t(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  if (!ok || ::fsync(fd) != 0) {
    outError = fmt::format("cannot write {}: {}", temp.string(), Errno());
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  ::close(fd);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    outError = fmt::format("cannot rename {} to {}: {}", temp.string(), path.string(), Errno());
    ::unlink(temp.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself durable. Failing to open it does not change the
  // result, as the new file is already in place.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace tb::nav
