#pragma once
// Internal to platform/navigation: the contents of a NavMeshData.
#include <cstdint>
#include <vector>

#include "platform/navigation/NavMeshData.h"

namespace tb {

struct NavMeshData::Impl {
  std::uint64_t key = 0;
  NavMeshBuildSettings settings;
  float boundsMin[3] = {0, 0, 0};
  float boundsMax[3] = {0, 0, 0};
  // Tile grid and the parameters the tile cache and the polygon mesh are created with.
  float origin[3] = {0, 0, 0};
  int tilesX = 0;
  int tilesZ = 0;
  int maxTiles = 1;     // power of two, at least the number of layers
  int maxPolys = 1;     // per tile, power of two
  // One entry per tile layer: a Detour tile-cache layer (header and voxel data), in tile order.
  std::vector<std::vector<std::uint8_t>> layers;

  float tileWorldSize() const { return float(settings.tileSize) * settings.cellSize; }
};

}  // namespace tb
