/*
 * Returns the mesh stored at a path when its key equals the key of the current input; otherwise
 * builds the mesh and tries to store it. LoadOrBuild computes the key first and compares it after
 * Read has parsed the file, because Read checks that the bytes are sound but not whom they belong
 * to. The functions share no state, and a failed LoadOrBuild leaves outData and outOutcome
 * unchanged.
 */
#include "platform/navigation/NavMeshCache.h"

#include <system_error>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace tb {

bool NavMeshCache::Write(const std::filesystem::path& path, const NavMeshData& data,
                         std::string& outError) {
  if (data.empty()) {
    outError = "no navigation mesh to write";
    return false;
  }
  const std::vector<std::uint8_t> bytes = data.Serialize();
  std::error_code ec;
  // The error_code form does not throw; only the file write below decides the result of Write.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  Result<void> written =
      WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) outError = written.error();
  return written.ok();
}

bool NavMeshCache::Read(const std::filesystem::path& path, NavMeshData& outData,
                        std::string& outError) {
  // Tile layers of a very large map stay well below this.
  constexpr size_t kMaxCacheBytes = size_t(512) << 20;
  Result<std::string> read = ReadTextFile(path, kMaxCacheBytes);
  if (!read) {
    outError = read.error();
    return false;
  }
  const std::vector<std::uint8_t> bytes(read->begin(), read->end());
  return NavMeshData::Deserialize(bytes, outData, outError);
}

bool NavMeshCache::LoadOrBuild(const std::filesystem::path& path,
                               std::span<const Vector3> vertices, std::span<const int> indices,
                               const NavMeshBuildSettings& settings, NavMeshData& outData,
                               std::string& outError, NavMeshCacheOutcome* outOutcome,
                               const NavMeshProgress& progress) {
  const std::uint64_t key = NavMeshData::Key(vertices, indices, settings);
  NavMeshCacheOutcome outcome = NavMeshCacheOutcome::BuiltMissing;
  std::error_code ec;
  // With ec, an error while checking counts as no file, so the outcome stays BuiltMissing.
  if (std::filesystem::exists(path, ec)) {
    NavMeshData cached;
    std::string readError;
    // A separate string keeps a damaged file's message out of outError when the rebuild succeeds.
    if (!Read(path, cached, readError)) {
      log::Warning("navigation mesh cache {}: {}; rebuilding", path.string(), readError);
      outcome = NavMeshCacheOutcome::BuiltCorrupt;
    } else if (cached.key() != key) {
      log::Info("navigation mesh cache {} is for other geometry or settings; rebuilding",
                path.string());
      outcome = NavMeshCacheOutcome::BuiltStale;
    } else {
      outData = std::move(cached);
      if (outOutcome) *outOutcome = NavMeshCacheOutcome::Loaded;
      // No build runs on this path, so the closing report comes from here.
      if (progress) progress(1.0f);
      return true;
    }
  }
  NavMeshData built;
  if (!NavMeshData::Build(vertices, indices, settings, built, outError, progress)) return false;
  std::string writeError;
  // Must come before the move below, which takes the mesh out of built.
  if (!Write(path, built, writeError)) {
    log::Warning("navigation mesh cache: {}; the mesh is used without a cache file", writeError);
  }
  outData = std::move(built);
  if (outOutcome) *outOutcome = outcome;
  return true;
}

}  // namespace tb
