#pragma once
// How a navigation mesh is built from world geometry. All lengths in metres, angles in degrees.
// The defaults suit tanks: a 2 m radius, 2.5 m tall vehicle that climbs 0.6 m steps and drives
// up 40 degree slopes.
#include <functional>

namespace tb {

// Which winding marks the top (walkable) side of a triangle, seen from above with x to the
// right and z pointing up the view. Clockwise is the engine's own convention (left-handed,
// front faces wind clockwise): for a floor triangle (a, b, c), cross(b - a, c - a) points up.
enum class FrontFace { Clockwise, CounterClockwise };

struct NavMeshBuildSettings {
  float cellSize = 0.5f;       // horizontal voxel size
  float cellHeight = 0.2f;     // vertical voxel size
  float agentRadius = 2.0f;    // walls and carved obstacles keep this far from the mesh edge
  float agentHeight = 2.5f;    // free height needed above a walkable surface
  float agentMaxClimb = 0.6f;  // highest step that still connects two surfaces
  float agentMaxSlope = 40.0f; // steepest walkable surface, [0, 90)
  // Tile side in cells. Obstacles rebuild whole tiles, so smaller tiles carve faster; larger
  // tiles make fewer, bigger polygons. tileSize + 2 * (ceil(agentRadius / cellSize) + 3) <= 255.
  int tileSize = 64;
  // How far a simplified polygon edge may stray from the voxel outline, in cells.
  float maxSimplificationError = 1.3f;
  FrontFace frontFace = FrontFace::Clockwise;
  // Worker threads for the build; 0 uses one per core. The result does not depend on it.
  int buildThreads = 0;
};

// Build progress for a loading screen: a fraction 0..1, non-decreasing, called on the thread
// that runs the build; the last call reports 1.
using NavMeshProgress = std::function<void(float fraction)>;

}  // namespace tb
