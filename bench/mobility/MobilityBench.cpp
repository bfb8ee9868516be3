// Cost of one frame (one 0.025 s physics step with the drive, wheel and track components) for
// 1, 8, 32 and 64 medium tanks built from their template, standing or driving on a generated
// height field. Counters: tanks, rigid bodies and hinges per tank.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/ID_Control_CS.h"
#include "core/Key_Bindings_CS.h"
#include "core/Layer_Settings_CS.h"
#include "mobility/Battlefield_Terrain_CS.h"
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/object/World.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scenes/Prefabs.h"
#include "platform/time/Time.h"

namespace tb {
namespace {

constexpr float kFrame = 0.025f;

struct Field {
  std::unique_ptr<World> world = std::make_unique<World>();
  size_t bodies = 0, hinges = 0;

  // Tanks in rows 12 m apart on the level middle of a 400 m ground, facing +z; hills beyond.
  explicit Field(int tanks) {
    log::SetMaxLevel(log::Level::Error);
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(kFrame);
    PhysicsSystem& physics = PhysicsSystem::Install(*world);
    Layer_Settings_CS::Layers_Collision_Settings();
    world->BeginBatch();
    GameObject* ground = world->CreateObject("Terrain");
    ground->transform().SetPosition({-200, 0, -200});
    auto* terrain = ground->AddComponent<Battlefield_Terrain_CS>();
    terrain->flatRadius = 110;
    world->EndBatch();
    auto prefab = Prefabs::Get("MediumTank");
    if (!prefab.ok()) {
      log::Error("{}", prefab.error());
      return;
    }
    const int perRow = 8;
    for (int i = 0; i < tanks; ++i) {
      const Vector3 at(float(i % perRow) * 12.0f - 42.0f, 0, float(i / perRow) * 12.0f - 90.0f);
      GameObject* tank = Instantiate(*prefab, at, kIdentity);
      tank->GetComponent<ID_Control_CS>()->isPlayer = true;  // every tank reads the button flags
    }
    Key_Bindings_CS::IsForwardButtonPressing = false;
    for (int f = 0; f < 40; ++f) world->Frame(kFrame);  // settle on the springs
    bodies = physics.rigidbodyCount();
    hinges = world->FindObjectsOfType<HingeJoint>().size();
  }
  ~Field() { Key_Bindings_CS::IsForwardButtonPressing = false; }
};

void Frames(benchmark::State& state, bool driving) {
  const int tanks = int(state.range(0));
  Field field(tanks);
  Key_Bindings_CS::IsForwardButtonPressing = driving;
  if (driving)
    for (int f = 0; f < 40; ++f) field.world->Frame(kFrame);  // up to speed
  for (auto _ : state) field.world->Frame(kFrame);
  state.counters["tanks"] = tanks;
  state.counters["bodies_per_tank"] = double(field.bodies) / tanks;
  state.counters["hinges_per_tank"] = double(field.hinges) / tanks;
  state.counters["time_per_tank"] = benchmark::Counter(double(tanks) * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TanksStanding(benchmark::State& state) { Frames(state, false); }
void BM_TanksDriving(benchmark::State& state) { Frames(state, true); }

// 10 s of driving at most, so the columns stay on the level ground.
BENCHMARK(BM_TanksStanding)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_TanksDriving)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace
}  // namespace tb
