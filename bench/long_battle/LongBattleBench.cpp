// An hour of headless Battle_Town: the AI on both sides, nobody at the controls (the player's
// tank stands where it spawns), tanks destroyed and respawned all along, fixed seed, fixed
// 0.025 s frames. Prints one line per simulated minute (objects, components, tanks, physics
// bodies and constraints, navigation agents and obstacles, resident memory, spawns and losses,
// error and warning lines, bodies fallen through the terrain), the most numerous component
// classes at the first and last sample, and at the end the growth of resident memory from
// minute 1 to minute 30 (goal: at most 5 %) and from minute 1 to the end, and the spread of the
// object count after minute 1. Falls are listed under the sample that found them, the first 40 error lines at the end.
//
// bench_long_battle [--minutes M] [--seed N] [--scene NAME] [--sample-seconds S]
// Default: 60 minutes, seed 1, Battle_Town, a sample every 60 s.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/LongBattle.h"
#include "support/TempDir.h"

namespace tb {
namespace {

struct Config {
  double minutes = 60;
  double sampleSeconds = 60;
  test::LongBattleSettings battle;
};

bool ParseArgs(int argc, char** argv, Config& c) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--minutes" && hasValue) {
      c.minutes = std::atof(argv[++i]);
    } else if (a == "--seed" && hasValue) {
      c.battle.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--scene" && hasValue) {
      c.battle.scene = argv[++i];
    } else if (a == "--sample-seconds" && hasValue) {
      c.sampleSeconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "bench_long_battle: unknown or incomplete argument %s\n"
                   "usage: bench_long_battle [--minutes M] [--seed N] [--scene NAME] [--sample-seconds S]\n",
                   a.c_str());
      return false;
    }
  }
  if (!(c.minutes > 0) || !(c.sampleSeconds > 0)) {
    std::fprintf(stderr, "bench_long_battle: --minutes and --sample-seconds must be > 0\n");
    return false;
  }
  return true;
}

double Mib(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

void PrintClasses(const test::LongBattleSample& s) {
  std::printf("  classes at %.0f s:", s.simulatedSeconds);
  for (const test::LongBattleClassCount& c : s.topClasses) std::printf(" %s %zu,", c.name.c_str(), c.count);
  std::printf("\n");
}

// The sample nearest to simulated second t (samples are in time order).
const test::LongBattleSample& At(const std::vector<test::LongBattleSample>& samples, double t) {
  const test::LongBattleSample* best = &samples.front();
  for (const test::LongBattleSample& s : samples)
    if (std::abs(s.simulatedSeconds - t) < std::abs(best->simulatedSeconds - t)) best = &s;
  return *best;
}

int Run(const Config& config) {
  test::TempDir data;
  Result<std::unique_ptr<test::LongBattle>> started = test::LongBattle::Start(config.battle, data.path());
  if (!started) {
    std::fprintf(stderr, "bench_long_battle: %s\n", started.error().c_str());
    return 1;
  }
  test::LongBattle& battle = **started;
  std::printf("%s, seed %llu, %.0f simulated minutes, a sample every %.0f s; start: %.1f MiB resident\n",
              config.battle.scene.c_str(), config.battle.seed, config.minutes, config.sampleSeconds,
              Mib(test::ResidentBytes()));
  std::printf("%7s %7s %7s %6s %5s %6s %6s %6s %5s %5s %5s %5s %5s %8s %6s %6s %6s %5s %5s %5s\n", "sim s",
              "wall s", "objects", "comps", "tanks", "rbody", "bodies", "bullet", "cons", "agent", "crowd", "obst",
              "tcobs", "RSS MiB", "spawns", "f.loss", "e.loss", "err", "warn", "fall");
  std::fflush(stdout);
  std::vector<test::LongBattleSample> samples;
  size_t fallsShown = 0;
  const double total = config.minutes * 60;
  for (double t = config.sampleSeconds; t <= total + 1e-6; t += config.sampleSeconds) {
    battle.RunUntil(t);
    const test::LongBattleSample s = battle.Sample();
    samples.push_back(s);
    std::printf("%7.0f %7.1f %7zu %6zu %5zu %6zu %6zu %6zu %5zu %5zu %5zu %5zu %5zu %8.1f %6d %6d %6d %5d %5d %5d\n",
                s.simulatedSeconds, s.wallSeconds, s.objects, s.components, s.tanks, s.rigidbodies, s.bodies,
                s.bulletObjects, s.constraints, s.agentSlots, s.crowdAgents, s.obstacleSlots, s.tileCacheObstacles,
                Mib(s.residentBytes), s.spawns, s.friendLosses, s.enemyLosses, s.errors, s.warnings, s.fallen);
    for (; fallsShown < battle.fallenReports().size(); ++fallsShown)
      std::printf("  fallen: %s\n", battle.fallenReports()[fallsShown].c_str());
    std::fflush(stdout);
  }
  if (samples.empty()) return 0;
  PrintClasses(samples.front());
  PrintClasses(samples.back());

  const test::LongBattleSample& first = At(samples, 60);
  const test::LongBattleSample& mid = At(samples, 30 * 60);
  const test::LongBattleSample& last = samples.back();
  auto growth = [](const test::LongBattleSample& a, const test::LongBattleSample& b) {
    return a.residentBytes ? 100.0 * (double(b.residentBytes) - double(a.residentBytes)) / double(a.residentBytes) : 0.0;
  };
  size_t lo = first.objects, hi = first.objects;
  for (const test::LongBattleSample& s : samples) {
    if (s.simulatedSeconds < first.simulatedSeconds) continue;
    lo = std::min(lo, s.objects);
    hi = std::max(hi, s.objects);
  }
  const double wall = last.wallSeconds;
  std::printf("\nwall %.0f s for %.0f simulated s: real-time factor %.2f\n", wall, last.simulatedSeconds,
              wall > 0 ? last.simulatedSeconds / wall : 0.0);
  std::printf("resident memory: %.1f MiB at %.0f s, %.1f MiB at %.0f s (%+.2f %%, goal <= 5 %%), %.1f MiB at %.0f s (%+.2f %%)\n",
              Mib(first.residentBytes), first.simulatedSeconds, Mib(mid.residentBytes), mid.simulatedSeconds,
              growth(first, mid), Mib(last.residentBytes), last.simulatedSeconds, growth(first, last));
  std::printf("objects: %zu at %.0f s, %zu at the end; %zu..%zu from %.0f s on; %d tanks spawned, %d + %d losses\n",
              first.objects, first.simulatedSeconds, last.objects, lo, hi, first.simulatedSeconds, last.spawns,
              last.friendLosses, last.enemyLosses);
  std::printf("error lines: %d, warning lines: %d, bodies fallen through the terrain: %d\n", last.errors, last.warnings,
              last.fallen);
  constexpr size_t kListed = 40;
  for (size_t i = 0; i < battle.errorLines().size() && i < kListed; ++i)
    std::printf("  error: %s\n", battle.errorLines()[i].c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace tb

int main(int argc, char** argv) {
  tb::Config config;
  if (!tb::ParseArgs(argc, argv, config)) return 2;
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  return tb::Run(config);
}
