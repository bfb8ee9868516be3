// Physics step cost for tank-like assemblies on flat and rough height fields, and ray casts.
// A tank: a 2,000 kg hull, 16 sprung suspension arms of 100 kg, each carrying a 100 kg wheel on
// a free axle (33 bodies, 32 hinges), wheels driven by torque under an angular speed cap.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/object/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TankRig.h"

namespace tb {
namespace {

constexpr int kSamples = 257;      // 512 m at 2 m
constexpr float kCell = 2.0f;
// Heights sit on grid corners, so 257 samples span 256 cells: 256 × 2 = 512. Half of this, 256, is
// the offset between world coordinates, centred on the origin, and field coordinates, which start
// at a corner.
constexpr float kMapSize = (kSamples - 1) * kCell;

// Both scenes depend on the ignored 9-9 and 9-11 pairs: in MakeTankScene the wheel spheres (layer
// 9) touch their neighbours and overlap the hull box (layer 11), so contacts there would fight the
// hinges. The loop makes layer 10 ignore 0 to 14, itself included.
void ApplyGameLayers(PhysicsWorld& w) {
  w.IgnoreLayerCollision(9, 9, true);
  w.IgnoreLayerCollision(9, 11, true);
  for (int i = 0; i <= 14; ++i) w.IgnoreLayerCollision(10, i, true);
  w.IgnoreLayerCollision(12, 12, true);
  w.IgnoreLayerCollision(12, 9, true);
}

// Takes field coordinates, so callers holding world positions add half of kMapSize first. The
// rough result stays within ±3.6, the sum of the three amplitudes (3 + 0.35 + 0.25).
float Height(bool rough, float x, float z) {
  if (!rough) return 0;
  // Bumps of about ±0.6 m every few metres over swells of ±3 m.
  return 3.0f * std::sin(x * 0.02f) * std::cos(z * 0.017f) + 0.35f * std::sin(x * 0.9f + 1.3f) +
         0.25f * std::cos(z * 1.1f) * std::sin(x * 0.37f);
}

// The rigs refer to bodies by id inside `world`, so the two must stay together. `rough` is kept
// only for the benchmark label.
struct Scene {
  std::unique_ptr<PhysicsWorld> world;
  std::vector<test::TankRig> tanks;
  bool rough = false;

  // Runs before each Step, both while settling and while timed. The torque is constant, so the
  // angular speed cap set in MakeScene is what bounds wheel spin.
  void Drive() {
    for (const test::TankRig& t : tanks)
      for (BodyId wheel : t.wheels) world->AddRelativeTorque(wheel, Vector3(4000, 0, 0));
  }
};

Scene MakeScene(int tankCount, bool rough) {
  Scene s;
  s.rough = rough;
  s.world = std::make_unique<PhysicsWorld>();
  ApplyGameLayers(*s.world);
  auto field = std::make_shared<HeightFieldData>();
  field->columns = field->rows = kSamples;
  field->cellSize = Vector2(kCell);
  field->heights.resize(static_cast<size_t>(kSamples) * kSamples);
  // Samples are stored row by row along x: sample (1, 1) lands at index 1 × 257 + 1 = 258.
  for (int z = 0; z < kSamples; ++z)
    for (int x = 0; x < kSamples; ++x)
      field->heights[static_cast<size_t>(z * kSamples + x)] =
          Height(rough, static_cast<float>(x) * kCell, static_cast<float>(z) * kCell);
  BodySettings ground;
  ground.type = BodyType::Static;
  // Moves the field's corner to (-256, -256), which puts the middle of the map at the world
  // origin, where the tank grid is centred.
  ground.position = Vector3(-0.5f * kMapSize, 0, -0.5f * kMapSize);
  const BodyId g = s.world->CreateBody(ground);
  ColliderSettings hf;
  hf.shape = HeightFieldShape{field};
  hf.friction = 1;
  s.world->CreateCollider(g, hf);
  const int perRow = 8;
  for (int i = 0; i < tankCount; ++i) {
    test::TankRigSettings rs;
    rs.wheelsPerSide = 8;
    // Eight tanks to a row, 14 m apart: column 0 is at -49 and column 7 at 49. With 64 tanks the
    // rows span the same range, well inside the map.
    const float x = (static_cast<float>(i % perRow) - 3.5f) * 14.0f;
    const float z = (static_cast<float>(i / perRow) - 3.5f) * 14.0f;
    // Finds the highest ground under a 6 by 8 m footprint, so no tank starts embedded in a bump.
    // Steps of 0.5 are exact in floating point, so both edges are sampled: 13 × 17 points. On flat
    // ground the rig is placed at y = 1.
    float top = -1e9f;
    for (float dx = -3; dx <= 3; dx += 0.5f)
      for (float dz = -4; dz <= 4; dz += 0.5f)
        top = std::max(top, Height(rough, x + dx + 0.5f * kMapSize, z + dz + 0.5f * kMapSize));
    rs.position = Vector3(x, top + 1.0f, z);
    test::TankRig rig = test::BuildTankRig(*s.world, rs);
    for (BodyId wheel : rig.wheels) s.world->SetMaxAngularVelocity(wheel, 20);
    s.tanks.push_back(std::move(rig));
  }
  // Settle and get rolling before measuring.
  for (int i = 0; i < 80; ++i) {
    s.Drive();
    s.world->Step();
  }
  return s;
}

// Scene building and settling stay outside the timed loop. The tanks keep driving from one
// iteration to the next, so the measured contacts change as the run goes on.
void BM_StepTanks(benchmark::State& state) {
  Scene s = MakeScene(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    s.Drive();
    s.world->Step();
  }
  state.counters["bodies"] = static_cast<double>(s.world->bodyCount());
  state.SetLabel(s.rough ? "rough" : "flat");
}
BENCHMARK(BM_StepTanks)
    ->ArgsProduct({{1, 8, 32, 64}, {0, 1}})
    ->ArgNames({"tanks", "rough"})
    ->Unit(benchmark::kMicrosecond);

// Shell look-ahead rays (6.25 m, Layer_Mask) and ground rays (down, 100 m) through the 64-tank
// rough scene.
void BM_Raycast(benchmark::State& state) {
  // The world is not stepped after this, so every ray meets the same frozen tanks.
  Scene s = MakeScene(64, true);
  const bool ground = state.range(0) != 0;
  // The fixed seed repeats the same rays on each run. ±60 reaches a little past the tank centres
  // at ±49.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> spread(-60, 60), turn(0, 6.2831853f);
  struct Ray {
    Vector3 origin, direction;
    float length;
  };
  // The count must stay a power of two, because the timed loop wraps its index with a mask of size
  // - 1.
  std::vector<Ray> rays(4096);
  for (Ray& r : rays) {
    const float x = spread(rng), z = spread(rng);
    if (ground) {
      // From y = 50 a 100 m ray ends at -50, well below the lowest terrain at -3.6.
      r = {Vector3(x, 50, z), Vector3(0, -1, 0), 100};
    } else {
      const float a = turn(rng);
      // Starts 1.2 m above the terrain formula's height and dips slightly, about 0.125 m over the
      // full 6.25 m.
      r = {Vector3(x, Height(true, x + 0.5f * kMapSize, z + 0.5f * kMapSize) + 1.2f, z),
           Vector3(std::sin(a), -0.02f, std::cos(a)), 6.25f};
    }
  }
  constexpr LayerMask kLayerMask = static_cast<LayerMask>(-21509);
  size_t i = 0, hits = 0;
  RayHit hit;
  for (auto _ : state) {
    const Ray& r = rays[i++ & (rays.size() - 1)];
    hits += s.world->Raycast(r.origin, r.direction, r.length, kLayerMask, hit) ? 1 : 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  // `i` has counted every cast, so it is the divisor; the floor of 1 avoids dividing by zero.
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(std::max<size_t>(1, i));
  state.SetLabel(ground ? "down 100 m" : "look-ahead 6.25 m");
}
BENCHMARK(BM_Raycast)->Arg(0)->Arg(1)->ArgName("ground");

}  // namespace
}  // namespace tb

// The component layer around the step: 32 tank object trees (hull with turret, barrel and four
// armour boxes; 16 wheels hinged to the hull) driving on flat ground. A whole World frame with
// one physics step, against the bare world step of the same scene.
namespace tb {
namespace {

// `physics` and `wheels` are borrowed pointers. The World lives on the heap, so moving this struct
// leaves them pointing at the same objects.
struct TankScene {
  std::unique_ptr<World> world;
  PhysicsSystem* physics = nullptr;
  std::vector<Rigidbody*> wheels;
};

TankScene MakeTankScene(int tanks) {
  TankScene s;
  s.world = std::make_unique<World>();
  s.physics = &PhysicsSystem::Install(*s.world);
  ApplyGameLayers(s.physics->world());
  GameObject* ground = s.world->CreateObject("Ground");
  // The box is 1 m thick, so centring it at -0.5 puts its top face at y = 0.
  ground->transform().SetPosition(Vector3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->SetSize(Vector3(400, 1, 400));
  for (int t = 0; t < tanks; ++t) {
    GameObject* root = s.world->CreateObject("Tank");
    root->transform().SetPosition(Vector3((static_cast<float>(t % 8) - 3.5f) * 12, 0, (static_cast<float>(t / 8) - 2) * 12));
    // Hull and wheels are siblings under a root that has no body; only the hinges tie them
    // together. Turret, barrel and armour hang below the hull with colliders but no Rigidbody of
    // their own.
    GameObject* hull = s.world->CreateObject("Hull", &root->transform());
    hull->SetLayer(11);
    hull->transform().SetLocalPosition(Vector3(0, 0.9f, 0));
    auto* hullBody = hull->AddComponent<Rigidbody>();
    hullBody->SetMass(2000);
    hull->AddComponent<BoxCollider>()->SetSize(Vector3(2.8f, 1, 6));
    GameObject* turret = s.world->CreateObject("Turret", &hull->transform());
    turret->transform().SetLocalPosition(Vector3(0, 0.9f, 0));
    turret->AddComponent<BoxCollider>()->SetSize(Vector3(2, 0.8f, 2.5f));
    GameObject* barrel = s.world->CreateObject("Barrel", &turret->transform());
    barrel->transform().SetLocalPosition(Vector3(0, 0.1f, 2.5f));
    barrel->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f, 0.2f, 3));
    for (int a = 0; a < 4; ++a) {
      GameObject* armour = s.world->CreateObject("Armour", &hull->transform());
      armour->SetLayer(13);
      // `a` picks side and end: 0 is left rear, 1 left front, 2 right rear, 3 right front.
      armour->transform().SetLocalPosition(Vector3(a < 2 ? -1.45f : 1.45f, 0, a % 2 ? 2 : -2));
      armour->AddComponent<BoxCollider>()->SetSize(Vector3(0.1f, 0.8f, 1.5f));
    }
    for (int w = 0; w < 16; ++w) {
      GameObject* wheel = s.world->CreateObject("Wheel", &root->transform());
      wheel->SetLayer(9);
      // Wheels 0 to 7 go on the left and 8 to 15 on the right, from z = 2.8 back to -2.8. A height
      // of 0.4 equals the radius, so each wheel starts just touching the ground.
      wheel->transform().SetLocalPosition(Vector3(w < 8 ? -1.1f : 1.1f, 0.4f, 2.8f - 0.8f * static_cast<float>(w % 8)));
      auto* body = wheel->AddComponent<Rigidbody>();
      body->SetMass(100);
      body->SetMaxAngularVelocity(20);
      wheel->AddComponent<SphereCollider>()->SetRadius(0.4f);
      auto* hinge = wheel->AddComponent<HingeJoint>();
      hinge->SetConnectedBody(hullBody);
      s.wheels.push_back(body);
    }
  }
  // Lets the tanks settle for 40 × 0.025 = 1 s without torque; unlike MakeScene, driving begins
  // only in the timed loop.
  for (int i = 0; i < 40; ++i) s.world->Frame(0.025f);
  return s;
}

// Both variants apply the same torque through the components, so the gap between them is what
// World::Frame adds around the physics step.
void BM_SystemFrame(benchmark::State& state) {
  TankScene s = MakeTankScene(32);
  const bool bare = state.range(0) != 0;
  for (auto _ : state) {
    for (Rigidbody* w : s.wheels) w->AddRelativeTorque(Vector3(3000, 0, 0));
    if (bare) s.physics->world().Step();
    else s.world->Frame(0.025f);
  }
  state.SetLabel(bare ? "world step only" : "World frame with PhysicsSystem");
  state.counters["bodies"] = static_cast<double>(s.physics->rigidbodyCount());
  state.counters["colliders"] = static_cast<double>(s.physics->colliderCount());
}
BENCHMARK(BM_SystemFrame)->Arg(0)->Arg(1)->ArgName("bare")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tb
