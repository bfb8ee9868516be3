#pragma once
// A long headless battle: the game as the program builds it (every system installed, headless),
// one battle scene (Battle_Town by default) with a fixed seed, the AI on both sides, nobody at the
// controls (the player's tank stands where it spawned and respawns like every other tank), and
// the mission's kill count raised so that the mission never ends and the spawn points keep
// replacing their destroyed tanks for the whole run. Used by the reliability test (a few
// simulated minutes) and the long-battle benchmark (an hour).
//
// A sample counts the live objects and components (by class), the tanks, what the physics world
// and Bullet hold, the navigation agents and obstacles (handles and Detour's own), the resident
// memory of the process, the spawns and losses so far, and the error and warning lines logged
// since the start. Once per simulated second every rigid body is checked against the terrain
// under it: one lying more than fallDepth below the surface has fallen through, and is reported
// once (path, position, ground height, time).
//
// One battle at a time per process (the game keeps application-wide state such as the store and
// scene singletons). Link tb_app.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "app/CommandLine.h"
#include "app/Systems.h"
#include "battle/Score_Manager_CS.h"
#include "core/ID_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/math/Random.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"

namespace tb::test {

struct LongBattleSettings {
  std::string scene = "Battle_Town";
  unsigned long long seed = 1;
  float frameSeconds = 0.025f;   // headless frame time, seconds
  int requiredKillCount = 1000000;  // replaces the scene's, so the mission never ends
  float fallDepth = 10;          // metres below the terrain surface that count as fallen through
  int topClasses = 6;            // component classes listed in a sample, most numerous first
};

struct LongBattleClassCount {
  std::string name;
  size_t count = 0;
};

struct LongBattleSample {
  double simulatedSeconds = 0;  // game time since the scene loaded
  double wallSeconds = 0;       // real time spent in frames so far
  size_t objects = 0;           // live objects (World::objectCount)
  size_t components = 0;        // their components, transforms included
  std::vector<LongBattleClassCount> topClasses;
  size_t tanks = 0;             // tank roots (ID_Control_CS), alive or wrecked
  size_t rigidbodies = 0;       // Rigidbody components registered with the physics system
  size_t colliders = 0;         // Collider components registered with the physics system
  size_t bodies = 0;            // bodies of the physics world (rigid and static)
  size_t bulletObjects = 0;     // collision objects held by Bullet
  size_t constraints = 0;       // constraints held by Bullet
  size_t agents = 0;            // enabled NavMeshAgent components
  size_t agentSlots = 0;        // agent handles in use in the navigation world
  size_t crowdAgents = 0;       // agents active in Detour's crowd
  size_t obstacles = 0;         // enabled NavMeshObstacle components
  size_t obstacleSlots = 0;     // obstacle slots in use in the navigation world
  size_t tileCacheObstacles = 0;  // obstacles held by Detour's tile cache
  size_t residentBytes = 0;     // resident set of the process
  int spawns = 0;               // tanks created since the start
  int destroyed = 0;            // tanks destroyed since the start
  int friendLosses = 0;
  int enemyLosses = 0;
  int errors = 0;               // error lines since the start
  int warnings = 0;             // warning lines since the start
  int fallen = 0;               // bodies found below the terrain since the start
};

// Resident set size of this process in bytes (/proc/self/statm), 0 when unreadable.
inline size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  const int read = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  return read == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

class LongBattle {
 public:
  // Builds the game headless on dataDir (which must exist) and loads the scene; the first
  // frame has not run yet.
  static Result<std::unique_ptr<LongBattle>> Start(const LongBattleSettings& settings,
                                                   const std::filesystem::path& dataDir) {
    std::unique_ptr<LongBattle> battle(new LongBattle(settings));
    if (Result<void> started = battle->Open(dataDir); !started) return Failure{started.error()};
    return battle;
  }

  ~LongBattle() {
    if (world_) {
      if (!world_->quitRequested()) world_->Quit();
      world_.reset();
    }
    platform_.reset();
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
    trace::SetListener({});
    log::RemoveSink(sink_);
    log::SetMaxLevel(previousLevel_);
  }

  World& world() { return *world_; }
  double simulatedSeconds() const { return double(frames_) * settings_.frameSeconds; }

  // Runs frames until simulatedSeconds of game time have passed since the load.
  void RunUntil(double simulatedSeconds) {
    const long long target = (long long)(simulatedSeconds / settings_.frameSeconds + 0.5);
    const long long perSecond = std::max(1LL, (long long)(1.0 / settings_.frameSeconds + 0.5));
    while (frames_ < target) {
      const auto t0 = std::chrono::steady_clock::now();
      world_->Frame(settings_.frameSeconds);
      wallSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      ++frames_;
      if (frames_ % perSecond == 0) CheckFalls();
    }
  }

  LongBattleSample Sample() const {
    LongBattleSample s;
    s.simulatedSeconds = simulatedSeconds();
    s.wallSeconds = wallSeconds_;
    s.objects = world_->objectCount();
    std::unordered_map<const ClassInfo*, size_t> perClass;
    for (const GameObject* object : world_->AllObjects()) {
      for (const std::unique_ptr<Component>& c : object->components()) {
        ++s.components;
        ++perClass[&c->GetClass()];
      }
    }
    for (const auto& [cls, count] : perClass) s.topClasses.push_back({std::string(cls->name()), count});
    std::sort(s.topClasses.begin(), s.topClasses.end(), [](const LongBattleClassCount& a, const LongBattleClassCount& b) {
      return a.count != b.count ? a.count > b.count : a.name < b.name;
    });
    if (s.topClasses.size() > size_t(settings_.topClasses)) s.topClasses.resize(size_t(settings_.topClasses));
    s.tanks = world_->FindObjectsOfType<ID_Control_CS>(true).size();
    if (const PhysicsSystem* physics = world_->GetSystem<PhysicsSystem>()) {
      s.rigidbodies = physics->rigidbodyCount();
      s.colliders = physics->colliderCount();
      s.bodies = physics->world().bodyCount();
      s.bulletObjects = physics->world().collisionObjectCount();
      s.constraints = physics->world().constraintCount();
    }
    if (const NavigationSystem* navigation = world_->GetSystem<NavigationSystem>()) {
      s.agents = navigation->agentCount();
      s.obstacles = navigation->obstacleCount();
      s.agentSlots = navigation->navigation().agentCount();
      s.crowdAgents = navigation->navigation().crowdAgentCount();
      s.obstacleSlots = navigation->navigation().obstacleCount();
      s.tileCacheObstacles = navigation->navigation().tileCacheObstacleCount();
    }
    s.residentBytes = ResidentBytes();
    s.spawns = spawns_;
    s.destroyed = destroyed_;
    if (const Score_Manager_CS* score = Score_Manager_CS::instance.get()) {
      s.friendLosses = score->friendTotalKilled;
      s.enemyLosses = score->enemyTotalKilled;
    }
    s.errors = int(errorLines_.size());
    s.warnings = warnings_;
    s.fallen = int(fallenReports_.size());
    return s;
  }

  // Height of the terrain's surface at (x, z), or none where the scene has no terrain there.
  std::optional<float> TerrainHeight(float x, float z) {
    if (!terrain_) return std::nullopt;
    // Buildings may share the terrain's layer: only the terrain's own hit counts.
    Physics::RaycastAll({x, kRayTop, z}, {0, -1, 0}, hits_, 2 * kRayTop, terrainMask_);
    for (const RaycastHit& h : hits_)
      if (h.collider == terrain_.get()) return h.point.y;
    return std::nullopt;
  }

  // The error lines logged since the start, and one line per body found below the terrain.
  const std::vector<std::string>& errorLines() const { return errorLines_; }
  const std::vector<std::string>& fallenReports() const { return fallenReports_; }

 private:
  explicit LongBattle(const LongBattleSettings& settings) : settings_(settings) {}

  Result<void> Open(const std::filesystem::path& dataDir) {
    previousLevel_ = log::MaxLevel();
    log::SetMaxLevel(log::Level::Warning);
    sink_ = log::AddSink([this](log::Level level, std::string_view text) {
      if (level == log::Level::Error) errorLines_.emplace_back(text);
      else if (level == log::Level::Warning) ++warnings_;
    });
    trace::SetListener([this](std::string_view event, const std::vector<trace::Field>&) {
      if (event == "spawn") ++spawns_;
      else if (event == "destroyed") ++destroyed_;
    });
    KeyValueStore::CloseInstance();
    Paths::SetDataDir(dataDir);
    Random::InitState(settings_.seed);
    world_ = std::make_unique<World>();
    Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
    if (!manager) return Failure{manager.error()};
    SceneManager& scenes = *world_->AddSystem(std::move(*manager));
    Options options;
    options.headless = true;
    Result<std::unique_ptr<Platform>> installed = InstallSystems(*world_, options);
    if (!installed) return Failure{installed.error()};
    platform_ = std::move(*installed);
    if (Result<void> loaded = scenes.LoadSceneNow(settings_.scene); !loaded) return Failure{loaded.error()};
    Score_Manager_CS* score = Score_Manager_CS::instance.get();
    if (!score) return Fail("{}: the scene has no Score_Manager_CS", settings_.scene);
    score->requiredKillCount = settings_.requiredKillCount;
    if (TerrainCollider* terrain = world_->FindObjectOfType<TerrainCollider>()) {
      terrain_ = terrain;
      terrainMask_ = LayerBit(terrain->gameObject().layer());
    }
    return {};
  }

  // Every rigid body deeper than fallDepth under the terrain below it is reported once.
  void CheckFalls() {
    if (!terrain_) return;
    for (Rigidbody* body : world_->FindObjectsOfType<Rigidbody>(true)) {
      GameObject& object = body->gameObject();
      const Vector3 p = object.transform().position();
      // Beyond the terrain's edge nothing holds a body up (a shell flying off the map falls
      // there until its lifetime ends): only bodies over the terrain are checked.
      const std::optional<float> ground = TerrainHeight(p.x, p.z);
      if (!ground || p.y >= *ground - settings_.fallDepth) continue;
      const bool known = std::any_of(fallen_.begin(), fallen_.end(), [&](const Ref<GameObject>& r) { return r.get() == &object; });
      if (known) continue;
      fallen_.emplace_back(&object);
      fallenReports_.push_back(fmt::format("{:.0f} s: {} at ({:.1f}, {:.1f}, {:.1f}), ground {:.1f}", simulatedSeconds(),
                                           object.path(), p.x, p.y, p.z, *ground));
    }
  }

  static constexpr float kRayTop = 1000;  // rays start this high and reach as far down

  LongBattleSettings settings_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Platform> platform_;
  long long frames_ = 0;
  double wallSeconds_ = 0;
  Ref<TerrainCollider> terrain_;
  LayerMask terrainMask_ = 0;
  std::vector<RaycastHit> hits_;
  int sink_ = -1;
  log::Level previousLevel_ = log::Level::Info;
  std::vector<std::string> errorLines_;
  int warnings_ = 0;
  int spawns_ = 0;
  int destroyed_ = 0;
  std::vector<Ref<GameObject>> fallen_;
  std::vector<std::string> fallenReports_;
};

}  // namespace tb::test
