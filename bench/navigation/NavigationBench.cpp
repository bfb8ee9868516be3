// Navigation figures: mesh build and cache load for a 512 m x 512 m height-field map, crowd
// update for 64 agents, obstacle carving.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavigationWorld.h"

namespace tb {
namespace {

// Rolling hills on a 1 m grid (513 x 513 vertices, 524,288 triangles) and a few buildings.
struct Map {
  std::vector<Vector3> vertices;
  std::vector<int> indices;

  Map() {
    constexpr int n = 512;
    // Heights stay within 8.5 m of zero (6 + 2.5), which the 12 m search in RandomPoint relies on,
    // since it starts from y = 0.
    auto height = [](float x, float z) {
      return 6.0f * std::sin(x / 40.0f) * std::cos(z / 55.0f) + 2.5f * std::sin(x / 17.0f + z / 23.0f);
    };
    // Vertices go in row by row along x, so grid point (i, j) has index j * (n + 1) + i. The index
    // loop below depends on that order and on the grid coming before the boxes.
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const float x = float(i) - 256.0f, z = float(j) - 256.0f;
        vertices.push_back({x, height(x, z), z});
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // For i = 0, j = 0 this gives a = 0, b = 513, c = 514, d = 1: b is one step along z from
        // a, d one step along x. Both triangles then run clockwise seen from above, like the box
        // tops.
        const int a = j * (n + 1) + i, b = a + n + 1, c = b + 1, d = a + 1;
        indices.insert(indices.end(), {a, b, c, a, c, d});
      }
    // Each pair is a centre and a size: x and z are half widths, y is the full height above the
    // ground at the centre. The first building is thus 24 m x 40 m and 8 m high.
    const Vector3 boxes[][2] = {{{-100, 0, -80}, {12, 8, 20}}, {{60, 0, 40}, {25, 6, 8}},
                                {{120, 0, -150}, {10, 10, 10}}, {{-170, 0, 160}, {30, 5, 6}},
                                {{0, 0, 0}, {6, 4, 30}}};
    for (const auto& b : boxes) Box(b[0] + Vector3(0, height(b[0].x, b[0].z), 0), b[1]);
  }

  void Box(Vector3 c, Vector3 h) {
    // The bottom lies 2 m below the ground height at the centre, so the walls reach into sloping
    // terrain.
    const Vector3 lo = c - Vector3(h.x, 2, h.z), hi = c + h;
    const int base = int(vertices.size());
    // Bit 0 of k picks the x side, bit 1 the y side and bit 2 the z side. Corner 6 (binary 110) is
    // low x, high y, high z; the top face is the four corners with bit 1 set.
    for (int k = 0; k < 8; ++k)
      vertices.push_back({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
    // Top wound clockwise seen from above; the sides are steep whatever their winding.
    const int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 2, 3, 1},
                             {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces)
      indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2], base + f[0],
                                     base + f[2], base + f[3]});
  }
};

const Map& TheMap() {
  static const Map map;
  return map;
}

const NavMeshData& TheMesh() {
  // Built once with default settings and shared by the load, crowd and obstacle benchmarks. A
  // failed build is logged and not retried.
  static const NavMeshData data = [] {
    NavMeshData d;
    std::string error;
    if (!NavMeshData::Build(TheMap().vertices, TheMap().indices, {}, d, error))
      log::Error("{}", error);
    return d;
  }();
  return data;
}

void BM_BuildNavMesh512(benchmark::State& state) {
  NavMeshBuildSettings settings;
  settings.buildThreads = int(state.range(0));
  int layers = 0;
  for (auto _ : state) {
    NavMeshData data;
    std::string error;
    if (!NavMeshData::Build(TheMap().vertices, TheMap().indices, settings, data, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    layers = data.layerCount();
    benchmark::DoNotOptimize(data);
  }
  state.counters["layers"] = layers;
  state.counters["threads"] = double(settings.buildThreads);
}
BENCHMARK(BM_BuildNavMesh512)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// A cache hit: read the bytes back and make the polygons, ready for agents.
void BM_LoadNavMesh512FromBytes(benchmark::State& state) {
  // Serialized ahead of the loop, so neither the build nor the writing counts towards the load
  // time.
  const std::vector<std::uint8_t> bytes = TheMesh().Serialize();
  int polygons = 0;
  for (auto _ : state) {
    NavMeshData data;
    std::string error;
    NavigationWorld world;
    // Load runs only if the bytes were decoded, so error holds the message of whichever step
    // failed.
    if (!NavMeshData::Deserialize(bytes, data, error) || !world.Load(data, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    polygons = world.stats().polygons;
  }
  state.counters["polygons"] = polygons;
  state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadNavMesh512FromBytes)->Unit(benchmark::kMillisecond);

Vector3 RandomPoint(const NavigationWorld& world, std::mt19937& rng) {
  // Stays 16 m inside the map edge at 256 m. Points with no mesh within reach are drawn again, so
  // the mesh must cover part of this square or the loop does not end.
  std::uniform_real_distribution<float> u(-240.0f, 240.0f);
  Vector3 p;
  for (;;) {
    if (world.SamplePosition({u(rng), 0, u(rng)}, 12.0f, p)) return p;
  }
}

void BM_CrowdUpdate(benchmark::State& state) {
  NavigationWorld world;
  std::string error;
  if (!world.Load(TheMesh(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The fixed seed repeats the same starts and destinations from run to run.
  std::mt19937 rng(7);
  std::vector<NavAgentId> agents;
  for (int i = 0; i < state.range(0); ++i) {
    NavAgentSettings s;
    s.speed = 12;
    s.acceleration = 30;
    agents.push_back(world.AddAgent(s, RandomPoint(world, rng)));
    world.SetDestination(agents.back(), RandomPoint(world, rng));
  }
  // Let the first paths be found so the figure is the steady state.
  for (int i = 0; i < 40; ++i) world.Update(0.025f);
  int frame = 0;
  for (auto _ : state) {
    world.Update(0.025f);
    // Every 200 updates, 5 s of simulated time, agents within 5 m of their goal get a new one, so
    // the crowd keeps moving however many iterations run. Picking the points is left out of the
    // timing.
    if (++frame % 200 == 0) {
      state.PauseTiming();
      for (NavAgentId a : agents)
        if (world.remainingDistance(a) < 5) world.SetDestination(a, RandomPoint(world, rng));
      state.ResumeTiming();
    }
  }
  state.counters["agents"] = double(agents.size());
}
BENCHMARK(BM_CrowdUpdate)->Arg(64)->Unit(benchmark::kMicrosecond);

// Add a 6 m x 3 m obstacle somewhere on the map and update until it is carved (the agents of
// the area re-plan at the end); the removal is not timed.
void BM_ObstacleAddAndCarve(benchmark::State& state) {
  NavigationWorld world;
  std::string error;
  if (!world.Load(TheMesh(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::mt19937 rng(11);
  int updates = 0;
  for (auto _ : state) {
    NavObstacleSettings s;
    // Raised by 1 m with a half height of 2 m, the box spans from 1 m below the sampled point to 3
    // m above it.
    s.center = RandomPoint(world, rng) + Vector3(0, 1, 0);
    s.halfExtents = {3, 2, 1.5f};
    s.yaw = float(rng() % 4) * 90.0f;
    const NavObstacleId id = world.AddObstacle(s);
    // Carving is spread over updates, so one iteration is timed until the world reports itself up
    // to date.
    while (!world.isUpToDate()) {
      world.Update(0.025f);
      ++updates;
    }
    state.PauseTiming();
    // The removal has to finish here too, or its remaining work would fall into the next timed
    // iteration.
    world.RemoveObstacle(id);
    while (!world.isUpToDate()) world.Update(0.025f);
    state.ResumeTiming();
  }
  // Reported per iteration: 60 updates over 20 obstacles would show as 3.
  state.counters["updates"] = benchmark::Counter(double(updates), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ObstacleAddAndCarve)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tb
