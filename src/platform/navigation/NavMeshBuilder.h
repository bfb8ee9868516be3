#pragma once
// A navigation mesh build done a piece at a time, so it can share a thread with a loading screen
// that must keep drawing. Begin checks the input and sorts the triangles into tiles; then every
// tile is rasterised on its own, either by Step on the calling thread (a budget of work per call)
// or by several threads at once through BuildNextTile; Finish gathers the tiles in tile order.
// However the tiles were built, the result is the same NavMeshData as NavMeshData::Build's.
//
// The vertices and indices passed to Begin must stay alive and unchanged until Finish.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/math/Types.h"
#include "platform/navigation/NavMeshBuildSettings.h"

namespace tb {

class NavMeshData;

class NavMeshBuilder {
 public:
  NavMeshBuilder();
  ~NavMeshBuilder();
  NavMeshBuilder(const NavMeshBuilder&) = delete;
  NavMeshBuilder& operator=(const NavMeshBuilder&) = delete;

  // Prepares a build of these triangles (three indices per triangle into vertices). Returns
  // false with a message naming the bad field, index or setting.
  bool Begin(std::span<const Vector3> vertices, std::span<const int> indices,
             const NavMeshBuildSettings& settings, std::string& outError);

  // Builds tiles on this thread, in order, until the work done in this call reaches budget or
  // no tile is left; at least one tile when any is left. Work is counted in cells of the tiles'
  // height fields plus the triangles rasterised into them (see tileWork). Returns whether tiles
  // are left. Not while other threads run BuildNextTile.
  bool Step(std::int64_t budget);
  // Builds the next tile nobody has taken yet. Safe from several threads at once. False when
  // none was left.
  bool BuildNextTile();

  int tileCount() const;
  int tilesDone() const;  // finished tiles, any thread's
  // The work of tile i in Step's units, known before it is built.
  std::int64_t tileWork(int tile) const;
  // The work Step's last call did.
  std::int64_t lastStepWork() const;

  // After every tile is built: the mesh, or false with the first failed tile's error.
  bool Finish(NavMeshData& outData, std::string& outError);

  // A Step budget of about one tile of the default size: a few milliseconds of work.
  static constexpr std::int64_t kSliceWork = 8192;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tb
