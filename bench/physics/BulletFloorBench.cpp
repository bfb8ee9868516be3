// Stock Bullet stepping the battle's tank counts: the floor the battle benchmark is read against.
#include <benchmark/benchmark.h>

#include "BulletFloor.h"

namespace {

void BM_BulletFloor(benchmark::State& state) {
  tb::bench::BulletFloor world(static_cast<int>(state.range(0)));
  for (auto _ : state) world.Step();
  state.counters["bodies"] = world.bodyCount();
  state.counters["hull_m_s"] = world.meanHullSpeed();
}
BENCHMARK(BM_BulletFloor)->Arg(10)->Arg(32)->Arg(64)->Arg(128)->ArgName("tanks")->Unit(benchmark::kMicrosecond);

}  // namespace
