/*
 * Connects scenes, components and the frame to one navigation world. The ground of a loaded scene
 * is collected and built into the mesh, and the scene's id is remembered so that the unloading of
 * other scenes leaves the mesh alone. In the frame, object changes go in first, then the world
 * steps, then the results go back to the agents' objects. Registered components are held through
 * references that can go null, so each use checks them.
 */
#include "platform/navigation/NavigationSystem.h"

#include <algorithm>
#include <exception>

#include "platform/log/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/time/Time.h"

namespace tb {

NavigationSystem::NavigationSystem(const NavigationWorldSettings& settings) : world_(settings) {}

NavigationSystem::~NavigationSystem() = default;

NavigationSystem& NavigationSystem::Install(World& world, const NavigationWorldSettings& settings) {
  if (NavigationSystem* existing = world.GetSystem<NavigationSystem>()) return *existing;
  return *world.AddSystem(std::make_unique<NavigationSystem>(settings));
}

NavigationSystem* NavigationSystem::Find() {
  World* world = World::CurrentOrNull();
  return world ? world->GetSystem<NavigationSystem>() : nullptr;
}

bool NavigationSystem::BuildFromTriangles(std::span<const Vector3> vertices,
                                          std::span<const int> indices,
                                          const NavMeshBuildSettings& settings,
                                          const std::filesystem::path& cacheFile, int sceneId) {
  if (sceneId < 0) {
    World* world = World::CurrentOrNull();
    sceneId = world ? world->activeSceneId() : 0;
  }
  // No scene owns the mesh until the build has succeeded. After a failure the id stays -1, and
  // unloading the scene finds nothing to drop.
  meshSceneId_ = -1;
  bool ok = false;
  NavMeshCacheOutcome outcome = NavMeshCacheOutcome::BuiltMissing;
  try {
    ok = world_.BuildFromTriangles(vertices, indices, settings, cacheFile, progress_, &outcome);
  } catch (const std::exception& e) {
    // When an exception arrives, the previous mesh or a half-loaded one may still be in place;
    // clearing leaves agents and obstacles waiting for the next load.
    world_.ClearNavMesh();
    log::Error("navigation mesh of scene {}: build failed: {}", sceneId, e.what());
    return false;
  }
  if (!ok) return false;
  meshSceneId_ = sceneId;
  const NavMeshStats stats = world_.stats();
  log::Info("navigation mesh of scene {}: {} polygons in {} tiles ({})", sceneId, stats.polygons,
            stats.tiles, outcome == NavMeshCacheOutcome::Loaded ? "from the cache" : "built");
  return true;
}

void NavigationSystem::OnSceneLoaded(int sceneId) {
  if (!provider_) return;
  NavMeshGround ground;
  bool hasGround = false;
  try {
    hasGround = provider_(sceneId, ground);
  } catch (const std::exception& e) {
    log::Error("navigation mesh of scene {}: collecting the ground failed: {}", sceneId, e.what());
  }
  // A provider that threw also ends here, since hasGround is still false, as does one that reports
  // ground without any triangles.
  if (!hasGround || ground.indices.empty()) {
    world_.ClearNavMesh();
    meshSceneId_ = -1;
    log::Info("scene {} has no navigation ground", sceneId);
    return;
  }
  BuildFromTriangles(ground.vertices, ground.indices, ground.settings, ground.cacheFile, sceneId);
}

void NavigationSystem::OnSceneUnloading(int sceneId) {
  if (sceneId != meshSceneId_) return;
  world_.ClearNavMesh();
  meshSceneId_ = -1;
}

void NavigationSystem::OnAfterUpdate() {
  const float dt = Time::deltaTime();
  // Register and Unregister change the vector being walked, so a component called in one of these
  // loops must not enable or disable a component of the same kind.
  for (const Ref<NavMeshAgent>& ref : agents_)
    if (NavMeshAgent* agent = ref.get()) agent->WarpIfMovedByCode();
  for (const Ref<NavMeshObstacle>& ref : obstacles_)
    if (NavMeshObstacle* obstacle = ref.get()) obstacle->FollowObject();
  world_.Update(dt);
  for (const Ref<NavMeshAgent>& ref : agents_)
    if (NavMeshAgent* agent = ref.get()) agent->FollowAgent(dt);
}

namespace {
template <class T> void Erase(std::vector<Ref<T>>& list, T& item) {
  // Null references are dropped along with the item, so entries of destroyed components disappear
  // at the next Unregister of their kind.
  std::erase_if(list, [&](const Ref<T>& r) { return r.get() == &item || !r; });
}
template <class T> std::size_t CountLive(const std::vector<Ref<T>>& list) {
  return std::size_t(std::count_if(list.begin(), list.end(), [](const Ref<T>& r) { return bool(r); }));
}
}  // namespace

void NavigationSystem::Register(NavMeshAgent& agent) { agents_.emplace_back(&agent); }
void NavigationSystem::Unregister(NavMeshAgent& agent) { Erase(agents_, agent); }
void NavigationSystem::Register(NavMeshObstacle& obstacle) { obstacles_.emplace_back(&obstacle); }
void NavigationSystem::Unregister(NavMeshObstacle& obstacle) { Erase(obstacles_, obstacle); }

std::size_t NavigationSystem::agentCount() const { return CountLive(agents_); }
std::size_t NavigationSystem::obstacleCount() const { return CountLive(obstacles_); }

}  // namespace tb
