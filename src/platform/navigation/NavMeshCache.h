#pragma once
// A navigation mesh cache file: the built mesh stored under a key that hashes the geometry and
// the build settings. A matching file is loaded instead of building; a missing, stale or
// damaged one (damage is logged as a warning) is rebuilt and rewritten. Files are replaced
// whole, so a crash during a write leaves the old file or the new one.
#include <filesystem>
#include <span>
#include <string>

#include "platform/math/Types.h"
#include "platform/navigation/NavMeshData.h"

namespace tb {

enum class NavMeshCacheOutcome {
  Loaded,          // the file matched the key
  BuiltMissing,    // no file yet
  BuiltStale,      // the file belonged to other geometry or settings
  BuiltCorrupt,    // the file could not be read back
};

class NavMeshCache {
 public:
  // Loads or builds the mesh of these triangles (see NavMeshData::Build). Progress covers the
  // whole call. A failed write of the new file is logged as a warning and does not fail the
  // call. Returns false only when the build itself fails (outError says why).
  static bool LoadOrBuild(const std::filesystem::path& path, std::span<const Vector3> vertices,
                          std::span<const int> indices, const NavMeshBuildSettings& settings,
                          NavMeshData& outData, std::string& outError,
                          NavMeshCacheOutcome* outOutcome = nullptr,
                          const NavMeshProgress& progress = {});

  static bool Write(const std::filesystem::path& path, const NavMeshData& data,
                    std::string& outError);
  static bool Read(const std::filesystem::path& path, NavMeshData& outData, std::string& outError);
};

}  // namespace tb
