#pragma once
// The navigation of one scene: a tiled navigation mesh over Detour's tile cache, agents moved
// by Detour's crowd, obstacles carving the mesh, and queries on it. Main thread only.
//
// Timing: Update(dt) once per frame moves every agent and spreads obstacle carving over
// frames (a bounded number of tile rebuilds each call). Everything else takes effect at once
// or at the next Update, as each operation says. Positions are world space, metres. Points
// handed out (positions, corners, query results) lie on the voxel ground of the mesh, to about
// a cell height, even where the mesh's polygons are flat across uneven ground.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/math/Types.h"
#include "platform/navigation/NavMeshBuildSettings.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavigationTypes.h"

namespace tb {

struct NavigationWorldSettings {
  int maxAgents = 128;             // crowd pool, allocated once
  float maxAgentRadius = 4.0f;     // m; agents with a larger radius are clamped to it
  int maxObstacles = 256;          // obstacle slots of the tile cache
  int maxTileRebuildsPerUpdate = 4;
  // Search box half size for putting points onto the mesh (destinations, warps, queries).
  Vector3 queryHalfExtents{4.0f, 8.0f, 4.0f};
};

struct NavMeshStats {
  int tiles = 0;     // polygon tiles currently in the mesh
  int polygons = 0;  // walkable polygons currently in the mesh
};

class NavigationWorld {
 public:
  explicit NavigationWorld(const NavigationWorldSettings& settings = {});
  ~NavigationWorld();
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  // ---- the mesh ----

  // Makes this mesh the scene's mesh. Agents keep their handles and are placed on it at their
  // last positions; obstacles are carved into it over the next updates. On failure the world
  // has no mesh and outError says why.
  bool Load(const NavMeshData& data, std::string& outError, const NavMeshProgress& progress = {});
  // Builds (or reads from cachePath when its key matches; an empty path builds without a
  // cache) and loads. Errors are logged; returns whether the world now has a mesh.
  bool BuildFromTriangles(std::span<const Vector3> vertices, std::span<const int> indices,
                          const NavMeshBuildSettings& settings,
                          const std::filesystem::path& cachePath = {},
                          const NavMeshProgress& progress = {},
                          NavMeshCacheOutcome* outOutcome = nullptr);
  // Drops the mesh; agents stand still until the next Load.
  void ClearNavMesh();
  bool hasNavMesh() const;
  NavMeshStats stats() const;

  // Per frame. dt in seconds of scaled time; dt <= 0 (paused) moves nothing but still carves.
  void Update(float dt);
  // No obstacle change is waiting to be carved.
  bool isUpToDate() const;

  // ---- agents ----

  // Adds an agent standing at position (put onto the nearest mesh point). Without a mesh the
  // agent is still created, logs one error and stands still until a mesh is loaded. Returns
  // the null handle only when all maxAgents slots are taken (logged as an error).
  NavAgentId AddAgent(const NavAgentSettings& settings, const Vector3& position);
  void RemoveAgent(NavAgentId agent);
  bool IsValid(NavAgentId agent) const;
  // Diagnostics (a long run checks they stay bounded): agent handles in use, and agents active
  // in Detour's crowd.
  std::size_t agentCount() const;
  std::size_t crowdAgentCount() const;
  // False while the agent has no place on the mesh (no mesh, or too far from it).
  bool isOnNavMesh(NavAgentId agent) const;

  NavAgentSettings agentSettings(NavAgentId agent) const;  // name is empty
  void SetAgentSettings(NavAgentId agent, const NavAgentSettings& settings);
  void SetSpeed(NavAgentId agent, float metresPerSecond);
  void SetAcceleration(NavAgentId agent, float metresPerSecondSquared);
  void SetStoppingDistance(NavAgentId agent, float metres);
  void SetRadius(NavAgentId agent, float metres);

  // Plans a path to the mesh point nearest to target. The path is found during the next
  // Update (long paths over several). False when no mesh point lies within the query box.
  bool SetDestination(NavAgentId agent, const Vector3& target);
  // The mesh point the agent heads for (its last destination, put onto the mesh).
  Vector3 destination(NavAgentId agent) const;
  // Forgets the destination; the agent brakes to a stop.
  void ResetPath(NavAgentId agent);
  // A stopped agent keeps its path but brakes and stays until resumed.
  void SetStopped(NavAgentId agent, bool stopped);
  bool isStopped(NavAgentId agent) const;

  // Teleports to the mesh point nearest to position, with zero velocity, and plans its path
  // again from there. False (nothing changes) when no mesh point lies within the query box.
  bool Warp(NavAgentId agent, const Vector3& position);
  // The simulated position. Setting it moves the agent along the mesh surface towards
  // position, keeping its velocity and path; if walls block the way it is placed at the mesh
  // point nearest to position instead.
  Vector3 nextPosition(NavAgentId agent) const;
  void SetNextPosition(NavAgentId agent, const Vector3& position);
  Vector3 velocity(NavAgentId agent) const;

  bool hasPath(NavAgentId agent) const;
  bool pathPending(NavAgentId agent) const;
  NavPathStatus pathStatus(NavAgentId agent) const;
  // Length of the path's straight line pieces from the agent to its end; 0 without a path.
  float remainingDistance(NavAgentId agent) const;
  // Replaces outCorners with the corner points of the agent's path: corner 0 is where the agent
  // stands, the last is the end of the path. Empty without a path. Reuses outCorners' storage.
  void PathCorners(NavAgentId agent, std::vector<Vector3>& outCorners) const;

  // ---- obstacles ----

  // The carve appears after some updates (isObstacleCarved); paths of agents re-plan once a
  // change is carved. Obstacles survive a mesh change and are carved into the new mesh.
  NavObstacleId AddObstacle(const NavObstacleSettings& settings);
  // Moves or reshapes: the old carve is removed and the new one made.
  void SetObstacle(NavObstacleId obstacle, const NavObstacleSettings& settings);
  void RemoveObstacle(NavObstacleId obstacle);
  bool IsValid(NavObstacleId obstacle) const;
  // Diagnostics: obstacle slots in use (live, or still carved while their removal waits), and
  // obstacles held by Detour's tile cache.
  std::size_t obstacleCount() const;
  std::size_t tileCacheObstacleCount() const;
  bool isObstacleCarved(NavObstacleId obstacle) const;

  // ---- queries ----

  // The mesh point nearest to position within maxDistance (a box of that half size).
  bool SamplePosition(const Vector3& position, float maxDistance, Vector3& outPoint) const;
  // Straight-line corners of the shortest path between the mesh points nearest to from and to.
  NavPathStatus FindPath(const Vector3& from, const Vector3& to,
                         std::vector<Vector3>& outCorners) const;
  // Walks a ray along the mesh surface from from towards to; true when an edge stops it
  // before to (outHit says where).
  bool Raycast(const Vector3& from, const Vector3& to, NavRaycastHit& outHit) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tb
