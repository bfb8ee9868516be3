// Headless battles on Battle_Plains: as shipped (10 tanks) and with extra spawn points up to 32,
// 64 and 128 tanks. Each battle runs `--seconds` of game time (default 120) in fixed 0.025 s
// frames with a fixed seed, the frame profiler on and the trace off, in a process of its own (the
// game keeps application-wide state between scenes). The mission's kill count is raised out of
// reach (`--kills N` sets it) so every timed frame is a frame of a live battle; if the mission
// ends anyway, the timing stops there. Printed per battle: load time, wall time, real-time
// factor, frame median, p99 and slowest frame (in wall time, and in the main thread's processor
// time), the share of every system and phase and of the costliest component classes, bodies and
// joints.
//
// Two more passes of the same tank count, each in a process of its own, give the figures the
// battle is read against, so the timed battle itself is never disturbed:
// - the Bullet step alone: the same battle played again, and every `--bullet-every` frames
//   (default 20) its live physics world takes one extra step, timed on its own; the game
//   overhead is everything of a frame but that step;
// - the floor: stock Bullet stepping as many tanks of the battle's weight with none of our code
//   (bench/physics/BulletFloor.h).
// The headless renderer counts nothing (no views, shadow lists or 2D passes; the visibility
// notices still go out); `--draw-counters` keeps the counting.
//
// bench_battle [--seconds S] [--tanks 10,32,64,128] [--seed N] [--kills N] [--bullet-every N]
//              [--profile-dir DIR] [--draw-counters]
// Single core: taskset -c 0 bench_battle
//
// bench_battle --hands [--seconds S] [--seeds N] [--scenes A,B] [--jobs N]
// measures the AI hands' brake instead (HandBrakeMeter.h): each scene as shipped (default
// Battle_Plains and Battle_Town) with seeds 1..N (default 10), --seconds of game time each
// (default 300), the player's tank parked and the mission never ending, up to --jobs battles at
// once (default 1), each in a process of its own. Printed per battle and per scene: AI tank
// time, brake time with a contact the hand has, with one it no longer has (phantom) and the
// release after a contact, the longest spells, and the jams of two tanks holding each other.
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BulletFloor.h"
#include "HandBrakeMeter.h"
#include "app/CommandLine.h"
#include "app/Systems.h"
#include "battle/Score_Manager_CS.h"
#include "battle/Spawner_CS.h"
#include "core/ID_Control_CS.h"
#include "platform/log/Log.h"
#include "platform/math/Euler.h"
#include "platform/math/Random.h"
#include "platform/object/World.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/profile/FrameProfileRecorder.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Paths.h"
#include "platform/time/Time.h"
#include "support/LongBattle.h"
#include "support/TempDir.h"

namespace tb {
namespace {

constexpr float kFrame = 0.025f;
constexpr const char* kScene = "Battle_Plains";

struct Config {
  double seconds = 120;
  std::vector<int> tanks = {10, 32, 64, 128};
  unsigned long long seed = 1;
  int kills = 1000000;  // the mission's required kill count: out of reach keeps the battle live
  int bulletEvery = 20;
  std::string profileDir;
  bool drawCounters = false;
  // --hands
  bool hands = false;
  bool secondsGiven = false;
  int seeds = 10;
  std::vector<std::string> scenes = {"Battle_Plains", "Battle_Town"};
  int jobs = 1;
};

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> out;
  for (size_t p = 0; p < list.size();) {
    const size_t comma = std::min(list.find(',', p), list.size());
    out.push_back(list.substr(p, comma - p));
    p = comma + 1;
  }
  return out;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void CopySpawner(const Spawner_CS& from, Spawner_CS& to) {
  to.tankPrefab = from.tankPrefab;
  to.interval = from.interval;
  to.isPlayer = false;
  to.relationship = from.relationship;
  to.durability = from.durability;
  to.maxSpeed = from.maxSpeed;
  to.attackForce = from.attackForce;
  to.cost = from.cost;
  to.waypointPack = from.waypointPack;
  to.waypointRadius = from.waypointRadius;
  to.patrolType = from.patrolType;
  to.noAttack = from.noAttack;
  to.breakthrough = from.breakthrough;
  to.visibilityRadius = from.visibilityRadius;
  to.deadAngle = from.deadAngle;
  to.approachDistance = from.approachDistance;
  to.lostCount = from.lostCount;
}

// Adds AI spawn points until the scene has `tanks` of them: copies of the first friendly and
// the first hostile AI spawn point, alternately, in rows 15 m behind each side's line, 12 m
// apart, 2 m above the ground. Returns the spawn point count.
int AddSpawnPoints(World& world, int tanks) {
  std::vector<Spawner_CS*> spawners = world.FindObjectsOfType<Spawner_CS>();
  const Spawner_CS* friendly = nullptr;
  const Spawner_CS* hostile = nullptr;
  for (Spawner_CS* s : spawners) {
    if (s->isPlayer) continue;
    if (s->relationship == 0 && !friendly) friendly = s;
    if (s->relationship == 1 && !hostile) hostile = s;
  }
  if (!friendly || !hostile) {
    log::Error("{}: needs a friendly and a hostile AI spawn point to copy", kScene);
    return int(spawners.size());
  }
  int count = int(spawners.size());
  int perSide[2] = {0, 0};
  constexpr int kPerRow = 14;
  while (count < tanks) {
    const int side = count % 2;
    const Spawner_CS& from = side == 0 ? *friendly : *hostile;
    const int k = perSide[side]++;
    const float x = -78.0f + 12.0f * float(k % kPerRow);
    const float z = (side == 0 ? -1.0f : 1.0f) * (165.0f + 15.0f * float(k / kPerRow));
    RaycastHit hit;
    const float ground = Physics::Raycast({x, 200, z}, {0, -1, 0}, hit, 400) ? hit.point.y : 0.0f;
    GameObject* point = world.CreateObject(fmt::format("Bench_Spawn_{}_{}", side == 0 ? "Friend" : "Enemy", k),
                                           from.transform().parent());
    point->transform().SetPositionAndRotation({x, ground + 2.0f, z}, from.transform().rotation());
    CopySpawner(from, *point->AddComponent<Spawner_CS>());
    ++count;
  }
  return count;
}

// What a pass hands back to the process that started it.
struct StepFigures {
  double median = 0, mean = 0;
  size_t count = 0;
};

StepFigures Figures(std::vector<double> samples) {
  StepFigures f;
  f.count = samples.size();
  if (samples.empty()) return f;
  double sum = 0;
  for (double s : samples) sum += s;
  f.mean = sum / double(samples.size());
  f.median = Median(std::move(samples));
  return f;
}

// Runs `pass` in a child process and returns what it wrote back, or nothing if it failed.
template <typename Pass>
std::optional<StepFigures> InChild(Pass pass) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const std::optional<StepFigures> f = pass();
    const bool written = f && write(fds[1], &*f, sizeof(*f)) == ssize_t(sizeof(*f));
    std::fflush(stdout);
    std::_Exit(written ? 0 : 1);
  }
  close(fds[1]);
  StepFigures f;
  const bool read = child > 0 && ::read(fds[0], &f, sizeof(f)) == ssize_t(sizeof(f));
  close(fds[0]);
  int status = 0;
  const bool exited = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!read || !exited) return std::nullopt;
  return f;
}

// One battle loaded and ready for its first frame.
class Battle {
 public:
  // Null with a logged error when the scene cannot be loaded.
  static std::unique_ptr<Battle> Load(const Config& config, int tanks) {
    auto b = std::unique_ptr<Battle>(new Battle);
    log::SetMaxLevel(log::Level::Error);
    b->dataDir_ = std::filesystem::temp_directory_path() / fmt::format("tb-battle-bench-{}-{}", getpid(), tanks);
    std::filesystem::create_directories(b->dataDir_);
    Paths::SetDataDir(b->dataDir_);
    Random::InitState(config.seed);
    Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
    if (!manager) {
      log::Error("{}", manager.error());
      return nullptr;
    }
    SceneManager& scenes = *b->world.AddSystem(std::move(*manager));
    Options options;
    options.headless = true;
    Result<std::unique_ptr<Platform>> installed = InstallSystems(b->world, options);
    if (!installed) {
      log::Error("{}", installed.error());
      return nullptr;
    }
    b->platform_ = std::move(*installed);
    if (auto* null = dynamic_cast<NullRenderer*>(&RenderSystem::Current()->renderer()))
      null->SetCounting(config.drawCounters);
    const auto loadStart = Clock::now();
    if (Result<void> loaded = scenes.LoadSceneNow(kScene); !loaded) {
      log::Error("{}", loaded.error());
      return nullptr;
    }
    b->loadSeconds = Since(loadStart);
    b->spawnPoints =
        tanks > 10 ? AddSpawnPoints(b->world, tanks) : int(b->world.FindObjectsOfType<Spawner_CS>().size());
    return b;
  }

  ~Battle() {
    world.Quit();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  // Keeps the mission's kill count as the benchmark asks; done before the first frame, as the
  // score manager reads it only when losses are counted.
  void SetRequiredKills(int kills) {
    if (Score_Manager_CS* score = Score_Manager_CS::instance.get()) score->requiredKillCount = kills;
  }

  bool live() const {
    const Score_Manager_CS* score = Score_Manager_CS::instance.get();
    return !score || !score->isFinished;
  }

  World world;
  double loadSeconds = 0;
  int spawnPoints = 0;

 private:
  Battle() = default;
  std::unique_ptr<Platform> platform_;
  std::filesystem::path dataDir_;
};

long long FrameCount(const Config& config) { return (long long)(config.seconds / kFrame + 0.5); }

// The same battle played again, every `bulletEvery` frames one extra Bullet step timed alone.
std::optional<StepFigures> BulletAlonePass(const Config& config, int tanks) {
  std::unique_ptr<Battle> battle = Battle::Load(config, tanks);
  if (!battle) return std::nullopt;
  battle->SetRequiredKills(config.kills);
  PhysicsWorld& bullet = PhysicsSystem::Find()->world();
  std::vector<double> steps;
  const long long frames = FrameCount(config);
  for (long long f = 0; f < frames && battle->live(); ++f) {
    battle->world.Frame(kFrame);
    if (f % config.bulletEvery == config.bulletEvery - 1) {
      const auto s0 = Clock::now();
      bullet.Step();
      steps.push_back(Since(s0));
    }
  }
  return Figures(std::move(steps));
}

// Stock Bullet with as many tanks: 40 steps to settle, then the timed ones.
std::optional<StepFigures> FloorPass(int tanks) {
  bench::BulletFloor floor(tanks);
  std::vector<double> steps;
  for (int i = 0; i < 400; ++i) {
    const auto s0 = Clock::now();
    floor.Step();
    steps.push_back(Since(s0));
  }
  return Figures(std::move(steps));
}

// Runs the timed battle and prints its figures against the two reference passes.
std::optional<StepFigures> GamePass(const Config& config, int tanks, const StepFigures& bullet,
                                    const StepFigures& floor) {
  std::unique_ptr<Battle> battle = Battle::Load(config, tanks);
  if (!battle) return std::nullopt;
  battle->SetRequiredKills(config.kills);
  World& world = battle->world;

  std::string profilePath;
  if (!config.profileDir.empty()) profilePath = fmt::format("{}/battle_{}.jsonl", config.profileDir, tanks);
  const long long frames = FrameCount(config);
  Result<std::unique_ptr<FrameProfileRecorder>> opened =
      FrameProfileRecorder::Open({.path = profilePath, .expectedFrames = size_t(frames) + 16});
  if (!opened) {
    log::Error("{}", opened.error());
    return std::nullopt;
  }
  FrameProfileRecorder& profiler = **opened;

  PhysicsSystem& physics = *PhysicsSystem::Find();
  size_t liveTanks = 0, bodies = 0, hinges = 0;
  double wall = 0;
  long long f = 0;
  // The main thread's own processor time per frame: what a frame costs whatever else shares the
  // core (other processes, or the program's workers).
  std::vector<double> cpu;
  cpu.reserve(size_t(frames));
  world.SetProfiler(&profiler);
  for (; f < frames && battle->live(); ++f) {
    const auto t0 = Clock::now();
    const double c0 = ThreadSeconds();
    world.Frame(kFrame);
    cpu.push_back(ThreadSeconds() - c0);
    wall += Since(t0);
    if (f == 40) {  // the first tanks stand by the end of the first second
      liveTanks = world.FindObjectsOfType<ID_Control_CS>().size();
      bodies = physics.rigidbodyCount();
      hinges = world.FindObjectsOfType<HingeJoint>().size();
    }
  }
  world.SetProfiler(nullptr);
  profiler.WriteSummary();
  const double played = double(f) * kFrame;

  const std::vector<ProfileStats> summary = profiler.Summary();
  const ProfileStats& frame = summary.front();
  const double overheadMean = bullet.mean > 0 ? (frame.meanSeconds - bullet.mean) / bullet.mean : 0;
  const double overheadMedian = bullet.median > 0 ? (frame.medianSeconds - bullet.median) / bullet.median : 0;

  std::printf("\n== %s, %d spawn points: %zu tanks, %zu rigid bodies (%.1f per tank), %zu hinges (%.1f per tank)\n",
              kScene, battle->spawnPoints, liveTanks, bodies, liveTanks ? double(bodies) / double(liveTanks) : 0.0,
              hinges, liveTanks ? double(hinges) / double(liveTanks) : 0.0);
  std::printf("scene load (navigation mesh included): %.0f ms\n", battle->loadSeconds * 1000);
  if (f < frames) std::printf("the mission ended after %.1f s: only the frames before it are timed\n", played);
  std::printf("%.0f s of live battle in %lld frames: wall %.2f s, real-time factor %.2f\n", played, f, wall,
              wall > 0 ? played / wall : 0.0);
  std::printf("frame: median %.3f ms, p99 %.3f ms (%.2f x median), slowest %.2f ms (%.1f x median), mean %.3f ms\n",
              frame.medianSeconds * 1000, frame.p99Seconds * 1000,
              frame.medianSeconds > 0 ? frame.p99Seconds / frame.medianSeconds : 0.0, frame.maxSeconds * 1000,
              frame.medianSeconds > 0 ? frame.maxSeconds / frame.medianSeconds : 0.0, frame.meanSeconds * 1000);
  if (!cpu.empty()) {
    const size_t slowest = size_t(std::max_element(cpu.begin(), cpu.end()) - cpu.begin());
    std::vector<double> sorted = cpu;
    std::sort(sorted.begin(), sorted.end());
    const double median = Median(sorted);
    // Nearest rank, as the profiler's p99.
    const double p99 = sorted[std::max<size_t>(size_t(std::ceil(0.99 * double(sorted.size()))), 1) - 1];
    std::printf("frame, main thread's processor time: median %.3f ms, p99 %.3f ms (%.2f x median), slowest %.2f ms "
                "(%.1f x median, frame %zu)\n",
                median * 1000, p99 * 1000, median > 0 ? p99 / median : 0.0, cpu[slowest] * 1000,
                median > 0 ? cpu[slowest] / median : 0.0, slowest + 1);
  }
  std::printf("Bullet step alone (separate pass, %zu live steps, one every %d frames): median %.3f ms, mean %.3f ms\n",
              bullet.count, config.bulletEvery, bullet.median * 1000, bullet.mean * 1000);
  std::printf("game overhead over the Bullet step: %.0f %% (means), %.0f %% (medians)\n", overheadMean * 100,
              overheadMedian * 100);
  std::printf("floor (stock Bullet, %d tanks, 1 step of 0.025 s, 7 iterations): median %.3f ms; "
              "frame median = %.2f x floor\n",
              tanks, floor.median * 1000, floor.median > 0 ? frame.medianSeconds / floor.median : 0.0);
  std::printf("%-10s %-34s %10s %10s %10s %7s\n", "kind", "name", "median ms", "p99 ms", "mean ms", "share");
  int classes = 0;
  for (const ProfileStats& s : summary) {
    if (s.kind == "class" && ++classes > 15) break;
    if (s.kind != "frame" && s.share < 0.0005) continue;
    std::printf("%-10s %-34s %10.4f %10.4f %10.4f %6.1f%%\n", s.kind.c_str(), s.name.c_str(), s.medianSeconds * 1000,
                s.p99Seconds * 1000, s.meanSeconds * 1000, s.share * 100);
  }
  return Figures({frame.medianSeconds});
}

// --- the AI hands' brake ------------------------------------------------------------------------

void PrintHands(const std::string& title, const HandBrakeFigures& f) {
  auto share = [&](double seconds) { return f.tankSeconds > 0 ? 100 * seconds / f.tankSeconds : 0.0; };
  std::printf("%-26s AI tank %7.0f s | braked: contact %6.1f s (%4.1f %%), phantom %5.1f s, release %5.1f s | "
              "longest: brake %5.1f, contact %5.1f, phantom %4.1f, release %3.1f s | brakes > 8 s %3d (AI tank %2d, "
              "no AI %2d) | "
              "jams %5.1f s, longest %5.1f s (hand to hand %5.1f s), > 8 s %2d (hands %2d) | escapes %4d\n",
              title.c_str(), f.tankSeconds, f.contactSeconds, share(f.contactSeconds), f.phantomSeconds,
              f.releaseSeconds, f.longestBrake, f.longestContact, f.longestPhantom, f.longestRelease, f.brakesOver8, f.over8AiTank,
              f.over8Standing,
              f.jamSeconds, f.longestJam, f.longestHandJam, f.jamsOver8, f.handJamsOver8, f.escapes);
  std::fflush(stdout);
}

// One battle of the hand measurement, in a child process: its figures go to `out`.
int RunHands(const Config& config, const std::string& scene, unsigned long long seed, int out) {
  test::TempDir dataDir;
  test::LongBattleSettings settings;
  settings.scene = scene;
  settings.seed = seed;
  settings.frameSeconds = kFrame;
  Result<std::unique_ptr<test::LongBattle>> started = test::LongBattle::Start(settings, dataDir.path());
  if (!started) {
    log::Error("{}", started.error());
    return 1;
  }
  log::SetMaxLevel(log::Level::Error);
  test::LongBattle& battle = **started;
  HandBrakeMeter meter;
  const long long frames = (long long)(config.seconds / kFrame + 0.5);
  for (long long f = 1; f <= frames; ++f) {
    battle.RunUntil(double(f) * kFrame);
    meter.Sample(battle.world(), kFrame);
  }
  const HandBrakeFigures figures = meter.Finish();
  PrintHands(fmt::format("{} seed {}", scene, seed), figures);
  return write(out, &figures, sizeof figures) == ssize_t(sizeof figures) ? 0 : 1;
}

// Every scene with every seed, up to config.jobs battles at once; the process exit code.
int MeasureHands(const Config& config) {
  struct Child {
    pid_t pid;
    int fd;
    size_t scene;
  };
  std::vector<HandBrakeFigures> perScene(config.scenes.size());
  std::vector<Child> running;
  int failures = 0;
  auto reap = [&](Child& c) {
    HandBrakeFigures f;
    const bool read = ::read(c.fd, &f, sizeof f) == ssize_t(sizeof f);
    close(c.fd);
    int status = 0;
    if (!read || waitpid(c.pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_battle: a %s battle failed (%s %d)\n", config.scenes[c.scene].c_str(),
                   WIFSIGNALED(status) ? "signal" : "exit code", WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
      ++failures;
      return;
    }
    perScene[c.scene].Add(f);
  };
  for (size_t s = 0; s < config.scenes.size(); ++s) {
    for (int seed = 1; seed <= config.seeds; ++seed) {
      if (int(running.size()) >= config.jobs) {
        reap(running.front());
        running.erase(running.begin());
      }
      int fds[2];
      if (pipe(fds) != 0) return 1;
      const pid_t child = fork();
      if (child == 0) {
        close(fds[0]);
        std::_Exit(RunHands(config, config.scenes[s], (unsigned long long)seed, fds[1]));
      }
      close(fds[1]);
      if (child < 0) {
        close(fds[0]);
        return 1;
      }
      running.push_back({child, fds[0], s});
    }
  }
  for (Child& c : running) reap(c);
  std::printf("\n");
  for (size_t s = 0; s < config.scenes.size(); ++s)
    PrintHands(fmt::format("{}, {} seeds", config.scenes[s], config.seeds), perScene[s]);
  return failures ? 1 : 0;
}

bool ParseArgs(int argc, char** argv, Config& c) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--seconds" && hasValue) {
      c.seconds = std::atof(argv[++i]);
      c.secondsGiven = true;
    } else if (a == "--hands") {
      c.hands = true;
    } else if (a == "--seeds" && hasValue) {
      c.seeds = std::atoi(argv[++i]);
    } else if (a == "--scenes" && hasValue) {
      c.scenes = SplitList(argv[++i]);
    } else if (a == "--jobs" && hasValue) {
      c.jobs = std::atoi(argv[++i]);
    } else if (a == "--seed" && hasValue) {
      c.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--kills" && hasValue) {
      c.kills = std::atoi(argv[++i]);
    } else if (a == "--bullet-every" && hasValue) {
      c.bulletEvery = std::atoi(argv[++i]);
    } else if (a == "--profile-dir" && hasValue) {
      c.profileDir = argv[++i];
    } else if (a == "--draw-counters") {
      c.drawCounters = true;
    } else if (a == "--tanks" && hasValue) {
      c.tanks.clear();
      for (const std::string& t : SplitList(argv[++i])) c.tanks.push_back(std::atoi(t.c_str()));
    } else {
      std::fprintf(stderr, "bench_battle: unknown or incomplete argument %s\n"
                   "usage: bench_battle [--seconds S] [--tanks 10,32,64,128] [--seed N] [--kills N] [--bullet-every N] [--profile-dir DIR]"
                   " [--draw-counters]\n"
                   "       bench_battle --hands [--seconds S] [--seeds N] [--scenes A,B] [--jobs N]\n",
                   a.c_str());
      return false;
    }
  }
  if (c.hands && !c.secondsGiven) c.seconds = 300;
  if (!(c.seconds > 0) || c.kills < 1 || c.bulletEvery < 1 || c.tanks.empty() ||
      std::any_of(c.tanks.begin(), c.tanks.end(), [](int t) { return t < 1 || t > 256; })) {
    std::fprintf(stderr, "bench_battle: --seconds > 0, --kills >= 1, --bullet-every >= 1, tank counts 1..256\n");
    return false;
  }
  if (c.seeds < 1 || c.jobs < 1 || c.scenes.empty()) {
    std::fprintf(stderr, "bench_battle: --seeds >= 1, --jobs >= 1, at least one scene\n");
    return false;
  }
  return true;
}

}  // namespace
}  // namespace tb

int main(int argc, char** argv) {
  tb::Config config;
  if (!tb::ParseArgs(argc, argv, config)) return 2;
  cpu_set_t set;
  CPU_ZERO(&set);
  const int usable = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : -1;
  if (config.hands) {
    std::printf("machine: %u cores, %d usable by this process (taskset); %d seeds; %.0f s per battle; %d at once\n",
                std::thread::hardware_concurrency(), usable, config.seeds, config.seconds, config.jobs);
    std::fflush(stdout);
    return tb::MeasureHands(config);
  }
  std::printf("machine: %u cores, %d usable by this process (taskset); seed %llu; %.0f s per battle\n",
              std::thread::hardware_concurrency(), usable, config.seed, config.seconds);
  std::fflush(stdout);
  int failures = 0;
  for (int tanks : config.tanks) {
    const std::optional<tb::StepFigures> bullet = tb::InChild([&] { return tb::BulletAlonePass(config, tanks); });
    const std::optional<tb::StepFigures> floor = tb::InChild([&] { return tb::FloorPass(tanks); });
    const std::optional<tb::StepFigures> game =
        bullet && floor ? tb::InChild([&] { return tb::GamePass(config, tanks, *bullet, *floor); }) : std::nullopt;
    if (!game) {
      std::fprintf(stderr, "bench_battle: the %d-tank battle failed\n", tanks);
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
