// AI figures: the per-frame cost of the computer players' perception and driving, per tank, for
// 10, 32 and 64 AI tanks facing each other across a 120 m field, and the whole headless frame
// with those tanks.
//
// Each tank is the game's AI tank tree with its weapons (hub, kinematic hull with its drive and
// aiming, turret, gun, fire control, muzzle, AI with eye and hand, helper); the hulls hold still,
// so the figures are those of the steady attack state: chase orders every frame, a detection
// check (a line cast) per tank per second, a line-of-fire check every 2 s, the headquarters'
// rounds every 2 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/AI_Control_CS.h"
#include "ai/AI_Hand_Control_CS.h"
#include "ai/AI_Headquaters_CS.h"
#include "ai/AI_Helper_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/math/Random.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scenes/PrefabData.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"
#include "weapons/Aiming_Control_CS.h"
#include "weapons/Cannon_Control_CS.h"
#include "weapons/Fire_Control_CS.h"
#include "weapons/Fire_Spawn_CS.h"
#include "weapons/Turret_Control_CS.h"

namespace tb {
namespace {

constexpr float kFrame = 0.025f;
constexpr float kHalf = 150;

Prefab Template(const std::string& name, const char* json) {
  return Prefab(name, std::make_shared<PrefabData>(PrefabData{name, "<bench>", nlohmann::json::parse(json)}));
}

struct Battle {
  std::unique_ptr<World> world = std::make_unique<World>();
  std::vector<AI_Control_CS*> ais;
  std::vector<AI_Hand_Control_CS*> hands;
  AI_Headquaters_CS* hq = nullptr;

  explicit Battle(int tanks) {
    log::SetMaxLevel(log::Level::Warning);
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(kFrame);
    Random::InitState(3);
    PhysicsSystem::Install(*world);
    Layer_Settings_CS::Layers_Collision_Settings();
    NavigationSystem& nav = NavigationSystem::Install(*world);
    GameObject* ground = world->CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({2 * kHalf, 1, 2 * kHalf});
    BuildFloor(nav);
    hq = world->CreateObject("AI_Headquaters")->AddComponent<AI_Headquaters_CS>();

    const Prefab agent = Template("AI_NavMeshAgent", R"({"name": "AI_NavMeshAgent", "components": [
        {"type": "NavMeshAgent", "speed": 10, "angularSpeed": 720, "radius": 1.5, "height": 2,
         "obstacleAvoidanceType": 0}]})");
    const Prefab shell = Template("Shell", R"({"name": "Shell", "components": [{"type": "Rigidbody", "mass": 10},
        {"type": "SphereCollider", "radius": 0.1}, {"type": "Bullet_Nav_CS", "lifeTime": 1}]})");
    const int perSide = tanks / 2;
    for (int i = 0; i < tanks; ++i) {
      const int side = i < perSide ? 0 : 1;
      const int rank = side == 0 ? i : i - perSide;
      const float z = (float(rank) - 0.5f * float(perSide - 1)) * 6.0f;
      MakeTank("Tank_" + std::to_string(i), {side == 0 ? -60.0f : 60.0f, 0, z}, side == 0 ? 90.0f : -90.0f, side,
               agent, shell);
    }
    // Starts, first assignments, detection and paths: the steady attack state.
    for (int i = 0; i < 200; ++i) world->Frame(kFrame);
  }

  void BuildFloor(NavigationSystem& nav) {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    constexpr float cell = 10;
    const int n = int(2 * kHalf / cell);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const float x = -kHalf + float(i) * cell, z = -kHalf + float(j) * cell;
        const int base = int(vertices.size());
        vertices.insert(vertices.end(), {{x, 0, z}, {x, 0, z + cell}, {x + cell, 0, z + cell}, {x + cell, 0, z}});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
    nav.BuildFromTriangles(vertices, indices, {});
  }

  void MakeTank(const std::string& name, const Vector3& at, float yaw, int side, const Prefab& agent,
                const Prefab& shell) {
    GameObject* root = world->CreateObject(name);
    ID_Control_CS* hub = root->AddComponent<ID_Control_CS>();
    hub->isPlayer = false;
    hub->relationship = side;
    root->AddComponent<AI_Helper_CS>();
    GameObject* hull = world->CreateObject("MainBody", &root->transform());
    hull->SetLayer(Layer_Settings_CS::Body_Layer);
    hull->transform().SetPositionAndRotation(at + Vector3(0, 0.76f, 0), QuatFromEuler(0, yaw, 0));
    hull->AddComponent<Rigidbody>()->SetIsKinematic(true);
    hull->AddComponent<BoxCollider>()->SetSize({3, 1.5f, 6});
    hull->AddComponent<Wheel_Control_CS>()->maxSpeed = 8;
    hull->AddComponent<Aiming_Control_CS>();
    GameObject* turret = world->CreateObject("Turret_Base", &hull->transform());
    turret->transform().SetLocalPosition({0, 1.0f, 0.2f});
    turret->AddComponent<Turret_Control_CS>();
    GameObject* cannon = world->CreateObject("Cannon_Base", &turret->transform());
    cannon->transform().SetLocalPosition({0, 0.4f, 1.2f});
    cannon->AddComponent<Cannon_Control_CS>();
    cannon->AddComponent<Fire_Control_CS>();
    GameObject* muzzle = world->CreateObject("Muzzle", &cannon->transform());
    muzzle->transform().SetLocalPosition({0, 0, 4.45f});
    muzzle->AddComponent<Fire_Spawn_CS>()->bulletPrefab = shell;
    GameObject* aiObject = world->CreateObject("AI", &hull->transform());
    AI_Control_CS* ai = aiObject->AddComponent<AI_Control_CS>();
    ai->navMeshAgentPrefab = agent;
    ai->approachDistance = 64;  // the spawners' default: the tanks keep chasing across the field
    world->CreateObject("AI_Eye", &aiObject->transform())->transform().SetLocalPosition({0, 2.0f, 0.4f});
    GameObject* hand = world->CreateObject("AI_Hand", &aiObject->transform());
    hand->transform().SetLocalPosition({0, 0.3f, 3.6f});
    hand->AddComponent<BoxCollider>()->SetSize({2.5f, 1, 1});
    hands.push_back(hand->AddComponent<AI_Hand_Control_CS>());
    ais.push_back(ai);
  }
};

// The AI's own per-frame work: each AI's update (leash, detection, chase, orders), each hand,
// the headquarters. The world runs its frame with these switched off; they run between frames
// in the order the world would run them, and only they are timed.
void BM_AiPerceptionAndDriving(benchmark::State& state) {
  const int tanks = int(state.range(0));
  Battle battle(tanks);
  for (AI_Control_CS* ai : battle.ais) ai->SetEnabled(false);
  for (AI_Hand_Control_CS* hand : battle.hands) hand->SetEnabled(false);
  battle.hq->SetEnabled(false);
  int attacking = 0;
  double seconds = 0;
  long long frames = 0;
  for (auto _ : state) {
    battle.world->Frame(kFrame);
    const auto start = std::chrono::steady_clock::now();
    battle.hq->Update();
    for (AI_Control_CS* ai : battle.ais) ai->Update();
    for (AI_Hand_Control_CS* hand : battle.hands) hand->Update();
    const auto end = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    ++frames;
  }
  for (AI_Control_CS* ai : battle.ais) attacking += ai->actionType == 1;
  state.counters["tanks"] = tanks;
  state.counters["attacking"] = attacking;
  state.counters["per_tank_us"] = frames ? 1e6 * seconds / double(frames) / double(tanks) : 0;
}
BENCHMARK(BM_AiPerceptionAndDriving)->Arg(10)->Arg(32)->Arg(64)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole headless frame with these tanks: AI, weapons, drives, physics step, crowd.
void BM_AiBattleFrame(benchmark::State& state) {
  const int tanks = int(state.range(0));
  Battle battle(tanks);
  for (auto _ : state) battle.world->Frame(kFrame);
  state.counters["tanks"] = tanks;
}
BENCHMARK(BM_AiBattleFrame)->Arg(10)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tb
