#pragma once
// A built navigation mesh in its storable form: the voxel layers of every tile (the tile cache),
// from which the navigation world builds polygons and re-carves tiles when obstacles change.
// Immutable once built; copies share the same data.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Types.h"
#include "platform/navigation/NavMeshBuildSettings.h"

namespace tb {

class NavMeshData {
 public:
  NavMeshData();
  ~NavMeshData();
  NavMeshData(const NavMeshData&);
  NavMeshData& operator=(const NavMeshData&);
  NavMeshData(NavMeshData&&) noexcept;
  NavMeshData& operator=(NavMeshData&&) noexcept;

  // Builds from a triangle soup in world space: three indices per triangle into inVertices.
  // Which side of a triangle is walkable follows settings.frontFace. Returns false with a
  // message naming the bad field, index or setting; outData is left untouched then.
  static bool Build(std::span<const Vector3> inVertices, std::span<const int> inIndices,
                    const NavMeshBuildSettings& settings, NavMeshData& outData,
                    std::string& outError, const NavMeshProgress& progress = {});

  // Identifies a build: a hash of the vertices, indices and every setting that shapes the
  // result (the thread count does not). Equal inputs give equal keys on every run.
  static std::uint64_t Key(std::span<const Vector3> vertices, std::span<const int> indices,
                           const NavMeshBuildSettings& settings);

  // The byte form written to cache files: format tag, key, parameters, tiles and a checksum.
  std::vector<std::uint8_t> Serialize() const;
  // Reads Serialize()'s output. A wrong tag, version, size or checksum is an error.
  static bool Deserialize(std::span<const std::uint8_t> bytes, NavMeshData& outData,
                          std::string& outError);

  bool empty() const { return impl_ == nullptr; }
  std::uint64_t key() const;
  // Number of stored tile layers (one tile may hold several stacked layers).
  int layerCount() const;
  // World-space bounds of the input geometry.
  Vector3 boundsMin() const;
  Vector3 boundsMax() const;
  const NavMeshBuildSettings& settings() const;

  struct Impl;
  const Impl* impl() const { return impl_.get(); }

 private:
  friend class NavMeshBuilder;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace tb
