// How the battle missions play: each mission over N seeds with the player's tank parked and with
// the competent-player input script (tests/scenarios/competent_player_<mission>.json), every
// battle a headless run of the program (--demo stops it at the mission's end) with a trace, at
// most --jobs runs at a time. Prints per mission and player: wins, battle length (median and
// quartiles, from "Mission Start" to the result), battles undecided at the time limit; the
// computer players' hit ratio by range (each "ai_shot" matched to the hit it made: same target,
// the shell's flight time, the hit point within a few metres of where the target was going), and
// at 70–90 m against moving and standing targets; the share of patrol time the computer tanks
// stood still, stand-stills of 10 s or more (stuck), and tanks that fell below the map.
//
// bench_balance [--seeds N] [--first-seed S] [--jobs J] [--missions A,B] [--minutes M] [--keep DIR]
// Default: 20 seeds from 1, 4 jobs, Battle_Plains and Battle_Town, at most 15 minutes a battle.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

// Turns every mission, player mode and seed into a job, plays each job as a child process and
// reduces its trace to figures, which are then pooled and printed per mission and mode. Run builds
// the whole job list first, then keeps the process slots filled through Launch and calls Read on a
// trace once its process has exited. Report sees only finished results. The children share nothing
// with this process but the environment, which main prepares before the first launch, and the
// trace file each one writes.
extern char** environ;

namespace tb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ParseArgs overwrites these defaults and then checks them, so Run can rely on at least one seed,
// one job slot and one mission, and on a positive time limit.
struct Config {
  int seeds = 20;
  int firstSeed = 1;
  int jobs = 4;
  double minutes = 15;
  std::vector<std::string> missions{"Battle_Plains", "Battle_Town"};
  std::string keep;  // folder to keep the traces in; empty: a temporary one
};

// One computer player's shot as Report needs it. The trace has no hit flag on a shot, so hit comes
// from the matching in Read.
struct Shot {
  double range = 0, targetSpeed = 0;
  bool hit = false;
};

// The figures of one trace. When ran is false the trace could not be opened and Report skips the
// battle; length and won carry a result only when decided is true.
struct Battle {
  bool ran = false, decided = false, won = false;
  double length = 0;          // s from the mission's start to its end
  std::vector<Shot> shots;    // the computer players' shots
  double patrolSeconds = 0;   // computer tanks alive and patrolling, sampled once a second
  double standingSeconds = 0; // of those, standing (below 0.3 m/s)
  int stuck = 0;              // stand-stills of 10 s or more while patrolling
  int fallen = 0;             // tanks below the map
  int playerLosses = 0;
};

// An empty script means the parked player, and Report's grouping in Run relies on that. The battle
// field keeps its defaults until the process has ended and its trace has been read.
struct Job {
  std::string mission, script;
  int seed = 0;
  fs::path trace, data;
  Battle battle;
};

// Builds the file name from what follows the first underscore, in lower case: Battle_Plains gives
// competent_player_plains.json. A name without an underscore is used whole, because npos + 1 wraps
// to 0. An empty result means the mission has no scripted runs.
std::string ScriptFor(const std::string& mission) {
  std::string name = mission.substr(mission.find('_') + 1);
  // The unsigned char parameter matters: tolower is undefined for negative char values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const std::string path = std::string(TB_SOURCE_DIR) + "/tests/scenarios/competent_player_" + name + ".json";
  return fs::exists(path) ? path : std::string();
}

// Starts one battle without waiting for it and returns its process id, or -1 if it could not be
// started. Run collects the exit status.
pid_t Launch(const Job& job, double seconds) {
  std::vector<std::string> args{TB_GAME_BINARY, "--headless", "--demo", "--scene", job.mission,
                                "--seconds", std::to_string(int(seconds)), "--seed", std::to_string(job.seed),
                                "--data-dir", job.data.string(), "--trace", job.trace.string(), "--trace-every", "40",
                                "--log-level", "error"};
  if (!job.script.empty()) {
    args.push_back("--script");
    args.push_back(job.script);
  }
  // argv points into the strings of args, so args must not change from here until the spawn call;
  // the list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The battle's own output is dropped so that it cannot mix with the report; results come back
  // through the trace only.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns an error number rather than -1 and may leave pid unspecified on failure,
  // hence the reset.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Distance on the ground plane: the height, element 1, is ignored, so how high on the tank a shell
// struck does not matter to the matching.
double Distance(const json& a, const json& b) {
  const double dx = a[0].get<double>() - b[0].get<double>(), dz = a[2].get<double>() - b[2].get<double>();
  return std::hypot(dx, dz);
}

// Reads the trace line by line in a single pass. Shots wait in a list until a later hit claims
// them; those still unclaimed at the end count as misses. Missing fields mostly fall back to
// defaults.
Battle Read(const fs::path& trace) {
  Battle b;
  std::ifstream in(trace);
  if (!in) return b;
  b.ran = true;
  struct Pending {
    json shot;
    bool matched = false;
  };
  std::vector<Pending> shots;
  double start = 0;
  std::map<std::string, double> stillSince;  // spawner -> time its tank stopped while patrolling
  std::map<std::string, bool> fallenNow;
  std::string line;
  while (std::getline(in, line)) {
    const json r = json::parse(line, nullptr, false);
    if (r.is_discarded() || !r.is_object()) continue;  // the last line of a stopped run
    const std::string type = r.value("type", "");
    const double time = r.value("time", 0.0);
    if (type == "event") {
      const std::string event = r.value("event", "");
      if (event == "mission_start") start = time;
      if (event == "mission_end") {
        b.decided = true;
        b.won = r.value("won", false);
        b.length = time - start;
      }
      if (event == "destroyed" && r.value("isPlayer", false)) ++b.playerLosses;
      if (event == "ai_shot") shots.push_back({r});
      if (event == "hit" && r.contains("tank") && r.contains("point")) {
        // The shot whose shell would arrive now at that target, nearest the hit point.
        Pending* best = nullptr;
        double bestGap = 1e9;
        for (Pending& p : shots) {
          if (p.matched || p.shot.value("target", "") != r.value("tank", "")) continue;
          // Worked example: a shot from 100 m is expected after 100 / 250 = 0.4 s, so a hit 0.05
          // to 0.75 s after it qualifies. At 50 m the window starts at 0, as a hit before the shot
          // is ruled out.
          const double flight = time - p.shot.value("time", 0.0);
          const double expected = p.shot.value("range", 0.0) / 250.0;
          if (flight < 0 || std::abs(flight - expected) > 0.35) continue;
          const double gap = Distance(p.shot.at("position"), r.at("point"));
          if (gap < 10 && gap < bestGap) best = &p, bestGap = gap;
        }
        // A claimed shot is passed over by later hits, so one shell cannot be credited twice.
        if (best) best->matched = true;
      }
    } else if (type == "frame") {
      for (const json& tank : r.value("tanks", json::array())) {
        const std::string spawner = tank.value("spawner", "");
        const json& pos = tank.at("position");
        const bool below = pos[1].get<double>() < -5;
        // Counts the passage from above to below, so a tank that stays down counts once and one
        // that comes back up and falls again counts twice. The test stands before the filters
        // below, so the player's tank and dead tanks are included.
        if (below && !fallenNow[spawner]) ++b.fallen;
        fallenNow[spawner] = below;
        if (!tank.value("ai", false) || tank.value("finish", false) || tank.value("dead", false)) {
          // Forgetting the start time here keeps a stand-still from carrying over to the next tank
          // of the same spawner.
          stillSince.erase(spawner);
          continue;
        }
        // Only action type 0 counts as patrolling, and nothing counts once the score says the
        // mission is finished.
        if (tank.value("actionType", 0) != 0 || (r.contains("score") && r["score"].value("isFinished", false))) {
          stillSince.erase(spawner);
          continue;
        }
        // Each frame record stands for one second. This depends on the --trace-every value in
        // Launch; changing it there would skew both sums and the stuck count.
        b.patrolSeconds += 1;
        if (tank.value("speed", 0.0) < 0.3) {
          b.standingSeconds += 1;
          // emplace leaves an existing entry alone, so the map keeps the time of the first
          // standing sample.
          auto [it, fresh] = stillSince.emplace(spawner, time);
          // The one-second window counts a long stand-still once: standing since 5 s, the sample
          // at 15 s counts, while those at 14 s and 16 s do not.
          if (!fresh && time - it->second >= 10 && time - it->second < 11) ++b.stuck;
        } else {
          stillSince.erase(spawner);
        }
      }
    }
  }
  for (const Pending& p : shots)
    b.shots.push_back({p.shot.value("range", 0.0), p.shot.value("targetSpeed", 0.0), p.matched});
  return b;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const size_t i = size_t(at);
  const double f = at - double(i);
  // At q = 1 the position is the last element, which has no right neighbour to read.
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

// Gives for example "33 % (1/3)"; the dash for no shots also avoids dividing by zero.
std::string Ratio(int hits, int shots) {
  if (shots == 0) return "-";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d %% (%d/%d)", int(std::lround(100.0 * hits / shots)), hits, shots);
  return buffer;
}

// Pools the battles of one group. Shots are summed over all battles before the ratios are taken,
// so a battle with many shots weighs more than one with few.
void Report(const std::string& mission, const std::string& mode, const std::vector<const Job*>& jobs) {
  int wins = 0, decided = 0, ran = 0, stuck = 0, fallen = 0, playerLosses = 0;
  double patrol = 0, standing = 0;
  std::vector<double> lengths;
  // Six edges make five ranges, each with its lower edge included and its upper one excluded: a
  // shot at exactly 70 m belongs to 70-90 m. The labels printed below must follow these values.
  const double bins[] = {0, 40, 70, 90, 130, 1e9};
  int shots[5] = {}, hits[5] = {}, movingShots = 0, movingHits = 0, standingShots = 0, standingHits = 0;
  for (const Job* job : jobs) {
    const Battle& b = job->battle;
    if (!b.ran) continue;
    ++ran;
    decided += b.decided;
    wins += b.won;
    // Undecided battles have no length; their 0 would pull the median down.
    if (b.decided) lengths.push_back(b.length);
    stuck += b.stuck;
    fallen += b.fallen;
    playerLosses += b.playerLosses;
    patrol += b.patrolSeconds;
    standing += b.standingSeconds;
    for (const Shot& s : b.shots) {
      for (int i = 0; i < 5; ++i)
        if (s.range >= bins[i] && s.range < bins[i + 1]) shots[i]++, hits[i] += s.hit;
      // Same limits as the third range above, so moving and standing shots add up to that range's
      // total. A target at exactly 1.5 m/s counts as standing.
      if (s.range >= 70 && s.range < 90) {
        if (s.targetSpeed > 1.5) movingShots++, movingHits += s.hit;
        else standingShots++, standingHits += s.hit;
      }
    }
  }
  // Win percentages are taken over all battles with a trace, so an undecided one counts against
  // the player. A run that broke off before its mission ended is also among the undecided.
  std::printf("%s, %s player: %d battles, won %d (%d %%), undecided %d\n", mission.c_str(), mode.c_str(), ran, wins,
              ran ? int(std::lround(100.0 * wins / ran)) : 0, ran - decided);
  std::printf("  battle length: median %.0f s, quartiles %.0f-%.0f s, shortest %.0f s, longest %.0f s\n",
              Quantile(lengths, 0.5), Quantile(lengths, 0.25), Quantile(lengths, 0.75), Quantile(lengths, 0),
              Quantile(lengths, 1));
  std::printf("  player's tank destroyed: %.1f times a battle\n", ran ? double(playerLosses) / ran : 0.0);
  std::printf("  AI hit ratio: <40 m %s, 40-70 m %s, 70-90 m %s, 90-130 m %s, >=130 m %s\n", Ratio(hits[0], shots[0]).c_str(),
              Ratio(hits[1], shots[1]).c_str(), Ratio(hits[2], shots[2]).c_str(), Ratio(hits[3], shots[3]).c_str(),
              Ratio(hits[4], shots[4]).c_str());
  std::printf("  AI hit ratio at 70-90 m: moving target (>1.5 m/s) %s, standing %s\n", Ratio(movingHits, movingShots).c_str(),
              Ratio(standingHits, standingShots).c_str());
  std::printf("  AI tanks standing while patrolling: %.0f %% of %.0f tank-seconds; stuck 10 s or more: %d (%.1f a battle); fallen off the map: %d\n",
              patrol > 0 ? 100.0 * standing / patrol : 0.0, patrol, stuck, ran ? double(stuck) / ran : 0.0, fallen);
  std::fflush(stdout);
}

// Later options override earlier ones. An option given last without its value falls through to the
// usage message.
bool ParseArgs(int argc, char** argv, Config& c) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--seeds" && hasValue) {
      c.seeds = std::atoi(argv[++i]);
    } else if (a == "--first-seed" && hasValue) {
      c.firstSeed = std::atoi(argv[++i]);
    } else if (a == "--jobs" && hasValue) {
      c.jobs = std::atoi(argv[++i]);
    } else if (a == "--minutes" && hasValue) {
      c.minutes = std::atof(argv[++i]);
    } else if (a == "--keep" && hasValue) {
      c.keep = argv[++i];
    } else if (a == "--missions" && hasValue) {
      c.missions.clear();
      std::string list = argv[++i];
      for (size_t at = 0; at <= list.size();) {
        // Without a further comma the end of the list is taken, and at then moves past it and ends
        // the loop. Empty parts are dropped: "A,,B" gives A and B.
        const size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at) c.missions.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    } else {
      std::fprintf(stderr,
                   "bench_balance: unknown or incomplete argument %s\n"
                   "usage: bench_balance [--seeds N] [--first-seed S] [--jobs J] [--missions A,B] [--minutes M] [--keep DIR]\n",
                   a.c_str());
      return false;
    }
  }
  // atoi and atof give 0 for text that is no number, so such values for seeds, jobs and minutes
  // are caught here. The negated comparison also rejects NaN.
  if (c.seeds < 1 || c.jobs < 1 || !(c.minutes > 0) || c.missions.empty()) {
    std::fprintf(stderr, "bench_balance: --seeds, --jobs and --minutes must be > 0, --missions not empty\n");
    return false;
  }
  return true;
}

// Plays all battles, then prints the reports. A battle that fails is reported on stderr but does
// not stop the others or change the return value.
int Run(const Config& config) {
  test::TempDir temp;
  const fs::path folder = config.keep.empty() ? temp.path() : fs::path(config.keep);
  fs::create_directories(folder);
  std::vector<Job> jobs;
  for (const std::string& mission : config.missions) {
    const std::string script = ScriptFor(mission);
    for (int mode = 0; mode < 2; ++mode) {
      if (mode == 1 && script.empty()) {
        std::printf("%s: no competent-player script, scripted runs left out\n", mission.c_str());
        continue;
      }
      for (int s = 0; s < config.seeds; ++s) {
        Job job;
        job.mission = mission;
        job.script = mode == 1 ? script : std::string();
        job.seed = config.firstSeed + s;
        // Mission, mode and seed together keep the trace and data folder of battles running side
        // by side apart.
        const std::string name = mission + (mode == 1 ? "_scripted_" : "_parked_") + std::to_string(job.seed);
        job.trace = folder / (name + ".jsonl");
        job.data = folder / name;
        fs::create_directories(job.data);
        jobs.push_back(std::move(job));
      }
    }
  }
  std::printf("bench_balance: %zu battles, %d at a time, at most %.0f minutes each, traces in %s\n", jobs.size(),
              config.jobs, config.minutes, folder.c_str());
  std::fflush(stdout);
  // Points into jobs, which must not grow from here on: a reallocation would leave these pointers
  // dangling.
  std::map<pid_t, Job*> running;
  size_t next = 0, done = 0;
  while (done < jobs.size()) {
    while (running.size() < size_t(config.jobs) && next < jobs.size()) {
      Job& job = jobs[next++];
      // The time limit in seconds plus 10: 15 minutes give 910.
      const pid_t pid = Launch(job, config.minutes * 60 + 10);
      if (pid < 0) {
        std::fprintf(stderr, "bench_balance: could not start %s\n", TB_GAME_BINARY);
        // A job that could not start still counts as done, or the outer loop would not reach its
        // end.
        ++done;
        continue;
      }
      running[pid] = &job;
    }
    // Reached when the last remaining jobs all failed to start; there is no child left to wait
    // for.
    if (running.empty()) break;
    int status = 0;
    // Waits for whichever battle ends first, so a short one frees its slot at once.
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    Job& job = *it->second;
    running.erase(it);
    // Read only after the process has exited, when the trace no longer grows. A run with a bad
    // exit status is read too, and what its trace holds goes into the report.
    job.battle = Read(job.trace);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "bench_balance: %s seed %d ended with status %d\n", job.mission.c_str(), job.seed, status);
    ++done;
  }
  for (const std::string& mission : config.missions) {
    for (const char* mode : {"parked", "scripted"}) {
      std::vector<const Job*> of;
      for (const Job& job : jobs)
        if (job.mission == mission && (job.script.empty() == (std::string(mode) == "parked"))) of.push_back(&job);
      // The scripted group is empty for a mission without a script.
      if (!of.empty()) Report(mission, mode, of);
    }
  }
  // The goals are printed for the reader to compare; nothing here checks the figures against them.
  std::printf("goals: parked player wins at most 30 %%, scripted at least 60 %%, median length 180-360 s, "
              "AI hit ratio at 70-90 m against a moving target at most 50 %%, no tank fallen\n");
  return 0;
}

}  // namespace
}  // namespace tb

int main(int argc, char** argv) {
  tb::Config config;
  if (!tb::ParseArgs(argc, argv, config)) return 2;
  // The battles inherit these settings, so they need no sound device or display. The final 0 keeps
  // a value the caller has already set.
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  return tb::Run(config);
}
