#pragma once
// Internal to platform/navigation: the contents of a NavMeshData.
#include <cstdint>
#include <string>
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

namespace nav {

// Voxel quantities derived from the settings.
struct CellConfig {
  int walkableHeight = 0;
  int walkableClimb = 0;
  int walkableRadius = 0;
  int borderSize = 0;
  int tileSize = 0;
  float cs = 0, ch = 0;
};
CellConfig DeriveCells(const NavMeshBuildSettings& s);
// False with a message naming the first setting out of range.
bool ValidateSettings(const NavMeshBuildSettings& s, std::string& err);

// Tile references leave 8 bits of polygon index and 10 of salt in a 32-bit reference.
inline constexpr int kMaxTileBits = 14;
int NextPow2(int v);
// Bits needed for v values (31 for anything beyond 2^30, such as a damaged file's tile count).
int Log2(int v);

}  // namespace nav
}  // namespace tb
