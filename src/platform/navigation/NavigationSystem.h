#pragma once
// The navigation facility in the frame. After Update (OnAfterUpdate) it re-places agents and
// obstacles whose objects were moved by code, moves every agent once in the crowd (scaled
// frame time; nothing moves while paused), carves obstacle changes a few tiles at a time, and
// moves the agents' objects to their simulated positions.
//
// The mesh of a scene is built when the scene has loaded (OnSceneLoaded), from the triangles a
// ground provider hands over (the static colliders of the scene's ground), or by whoever loads
// the scene calling BuildFromTriangles. It is dropped when that scene unloads.
//
// The program adds one NavigationSystem to the World (Install). NavMeshAgent and
// NavMeshObstacle components find it through the current World.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "platform/navigation/NavigationWorld.h"
#include "platform/object/World.h"

namespace tb {

class NavMeshAgent;
class NavMeshObstacle;

// The triangles a scene's mesh is built from, with its settings and its cache file (empty:
// no cache; the key inside the file makes any stale file harmless).
struct NavMeshGround {
  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle, walkable side per settings.frontFace
  NavMeshBuildSettings settings;
  std::filesystem::path cacheFile;
};

class NavigationSystem : public WorldSystem {
 public:
  explicit NavigationSystem(const NavigationWorldSettings& settings = {});
  ~NavigationSystem() override;

  // Adds a NavigationSystem to the world unless it has one; returns it. Not during a frame.
  static NavigationSystem& Install(World& world, const NavigationWorldSettings& settings = {});
  // The system of the current World, or null.
  static NavigationSystem* Find();

  NavigationWorld& navigation() { return world_; }
  const NavigationWorld& navigation() const { return world_; }

  // Fills outGround with the scene's ground and returns true, or returns false when the scene
  // has no navigation ground (its agents then stand still).
  using GroundProvider = std::function<bool(int sceneId, NavMeshGround& outGround)>;
  void SetGroundProvider(GroundProvider provider) { provider_ = std::move(provider); }
  // Reported during every build (0..1), for the loading screen.
  void SetBuildProgress(NavMeshProgress progress) { progress_ = std::move(progress); }

  // Builds (or reads from cacheFile) the mesh of sceneId now. Errors are logged; returns
  // whether there is a mesh.
  bool BuildFromTriangles(std::span<const Vector3> vertices, std::span<const int> indices,
                          const NavMeshBuildSettings& settings,
                          const std::filesystem::path& cacheFile = {}, int sceneId = -1);

  void OnAfterUpdate() override;
  void OnSceneLoaded(int sceneId) override;
  void OnSceneUnloading(int sceneId) override;

  // Enabled agents and obstacles (tests, diagnostics).
  std::size_t agentCount() const;
  std::size_t obstacleCount() const;

 private:
  friend class NavMeshAgent;
  friend class NavMeshObstacle;
  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  void Register(NavMeshObstacle& obstacle);
  void Unregister(NavMeshObstacle& obstacle);

  NavigationWorld world_;
  std::vector<Ref<NavMeshAgent>> agents_;
  std::vector<Ref<NavMeshObstacle>> obstacles_;
  GroundProvider provider_;
  NavMeshProgress progress_;
  int meshSceneId_ = -1;
};

}  // namespace tb
