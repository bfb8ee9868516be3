// Costs of the object model's hot paths: an empty frame, a broadcast over a tank-sized tree,
// and ticking many components.
#include <benchmark/benchmark.h>

#include "platform/object/World.h"

namespace tb {
namespace {

class Ticker : public Component {
  TB_COMPONENT(Ticker, Component)
 public:
  void Update() override { ++ticks; }
  void Pause(bool paused) { this->paused = paused; }
  int ticks = 0;
  bool paused = false;
};
TB_DEFINE_COMPONENT(Ticker, .messages = {TB_MESSAGE(Ticker, Pause)})

void EmptyFrame(benchmark::State& state) {
  World world;
  for (auto _ : state) world.Frame(0.025f);
}
BENCHMARK(EmptyFrame);

// 50 objects in a tank-like tree (root, hull, 48 parts), one receiver on every second object.
void BroadcastOverTankTree(benchmark::State& state) {
  World world;
  GameObject* root = world.CreateObject("Tank");
  GameObject* hull = world.CreateObject("Hull", &root->transform());
  for (int i = 0; i < 48; ++i) {
    GameObject* part = world.CreateObject("Part", &hull->transform());
    if (i % 2 == 0) part->AddComponent<Ticker>();
  }
  bool flag = false;
  for (auto _ : state) {
    flag = !flag;
    root->BroadcastMessage("Pause", flag);
  }
}
BENCHMARK(BroadcastOverTankTree);

void UpdateThousandComponents(benchmark::State& state) {
  World world;
  for (int i = 0; i < 1000; ++i) world.CreateObject("T")->AddComponent<Ticker>();
  world.Frame(0.025f);
  for (auto _ : state) world.Frame(0.025f);
}
BENCHMARK(UpdateThousandComponents);

}  // namespace
}  // namespace tb
