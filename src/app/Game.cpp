#include "app/Game.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <cstdio>
#include <thread>

#include "app/Demo.h"
#include "app/LoadingScreen.h"
#include "app/ReplayBuild.h"
#include "app/ReplayDataFolder.h"
#include "app/ReplayLaunch.h"
#include "app/ReplayPlayback.h"
#include "app/ReplayRecorder.h"
#include "app/Systems.h"
#include "app/TraceFrame.h"
#include "app/TraceWriter.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/object/World.h"
#include "platform/profile/FrameProfileRecorder.h"
#include "platform/render/RenderSystem.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SystemInfo.h"
#include "platform/time/FramePacing.h"
#include "platform/time/Time.h"
#include "replay/GamepadRumble.h"
#include "replay/ReplayRequests.h"

namespace tb {
namespace {

int Fail2(const std::string& message) {
  std::fprintf(stderr, "tank-battle: %s\n", message.c_str());
  return 2;
}

// The scene to start with: a build index or a name from the index.
std::string StartScene(const Options& o, const SceneManager& scenes, std::string& error) {
  if (o.scene.empty()) return scenes.NameAt(0);
  const bool numeric = o.scene.find_first_not_of("0123456789") == std::string::npos;
  if (numeric) {
    // A number too large for an index names no scene either.
    int index = -1;
    std::from_chars(o.scene.data(), o.scene.data() + o.scene.size(), index);
    const std::string name = index >= 0 ? scenes.NameAt(index) : std::string();
    if (name.empty()) error = "--scene " + o.scene + ": no scene has that build index";
    return name;
  }
  if (scenes.BuildIndexOf(o.scene) < 0) error = "--scene " + o.scene + ": no scene of that name is in the scene index";
  return o.scene;
}

// The options a replay's header fixes.
Options Replayed(Options o, const ReplayHeader& h) {
  o.seed = h.seed;
  o.width = h.width;
  o.height = h.height;
  o.systemLanguage = h.language;
  o.date = h.date;
  o.scene = h.scene;
  return o;
}

// How a session ended, and what the program does next.
struct SessionEnd {
  int code = 0;
  std::string replayNext;  // a replay the result screen asked for
  bool returnToGame = false;
  std::filesystem::path dataDir;
  int width = 0, height = 0;
};

SessionEnd RunSession(const Options& given);
int RunSessionFrames(const Options& given, SessionEnd& end);

}  // namespace

int RunGame(const Options& o) {
  const SessionEnd end = RunSession(o);
  if (end.code != 0) return end.code;
  const std::vector<std::string> common = {"--data-dir", end.dataDir.string(), "--log-level", o.logLevel};
  std::vector<std::string> args;
  if (!end.replayNext.empty()) {
    // The result screen's replay plays in a fresh process; then the game goes on (windowed) or
    // the program ends with it (headless).
    args = {"--replay", end.replayNext, o.headless ? "--headless" : "--return-to-game"};
  } else if (end.returnToGame) {
    args = {"--width", std::to_string(end.width), "--height", std::to_string(end.height)};
  } else {
    return 0;
  }
  args.insert(args.end(), common.begin(), common.end());
  ExecProgram(args);
  return 1;
}

namespace {

SessionEnd RunSession(const Options& given) {
  SessionEnd end;
  end.code = RunSessionFrames(given, end);
  return end;
}

int RunSessionFrames(const Options& given, SessionEnd& end) {
  log::Level level = log::Level::Info;
  log::ParseLevel(given.logLevel, level);
  log::SetMaxLevel(level);
  if (!given.dataDir.empty()) Paths::SetDataDir(given.dataDir);
  // The demo never writes into the player's saves: without --data-dir it plays in a folder of its own.
  std::optional<Demo::DataFolder> demoFolder;
  if (given.demo && given.dataDir.empty() && given.replay.empty()) {
    demoFolder.emplace();
    if (!demoFolder->path().empty()) Paths::SetDataDir(demoFolder->path());
  }
  const std::filesystem::path realDataDir = Paths::DataDir();
  end.dataDir = realDataDir;
  // A replay fixes how the session starts; it plays in a data folder of its own.
  std::unique_ptr<ReplayPlayback> playback;
  if (!given.replay.empty()) {
    Result<std::unique_ptr<ReplayPlayback>> opened = ReplayPlayback::Open(given.replay, realDataDir);
    if (!opened) return Fail2(opened.error());
    playback = std::move(*opened);
    Paths::SetDataDir(playback->dataDir());
  }
  const Options o = playback ? Replayed(given, playback->header()) : given;
  ReplayRequests::SetRecording(!playback);
  Random::InitState(o.seed);
  // What a replay of this session needs to start the same way; the data folder's files are
  // taken before anything opens them.
  ReplayHeader start;
  if (!playback) {
    // Temporary files of writes that a crash interrupted are of no use: they go first.
    if (const int stale = RemoveStaleTemporaryFiles(Paths::DataDir()); stale > 0)
      log::Info("removed {} temporary file(s) left by an interrupted save in {}", stale, Paths::DataDir().string());
    start.files = ReplayDataFolder::Snapshot(Paths::DataDir());
  }
  if (!o.systemLanguage.empty() && !SystemInfo::SetSystemLanguage(o.systemLanguage))
    return Fail2("--system-language " + o.systemLanguage + ": not a language name (e.g. English, Russian)");
  if (!o.date.empty()) {
    const std::optional<LocalDate> date = SystemInfo::ParseDate(o.date);
    if (!date || !SystemInfo::SetDate(date->year, date->month, date->day))
      return Fail2("--date " + o.date + ": expected a real date as YYYY-MM-DD");
  }

  std::unique_ptr<Platform> platform;  // outlives the World: the window, the audio device
  // The store of this session's data folder is closed once the World is gone.
  struct CloseStore {
    ~CloseStore() { KeyValueStore::CloseInstance(); }
  } closeStore;
  World world;
  if (playback) detail::TimeStateRef().maximumDeltaTime = playback->header().maxDeltaTime;
  Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
  if (!manager) return Fail2(manager.error());
  SceneManager& scenes = *world.AddSystem(std::move(*manager));
  LoadingScreen loading;
  Result<std::unique_ptr<Platform>> installed =
      InstallSystems(world, o, [&loading](Renderer& renderer, Window& window) { loading.ShowFirstFrame(renderer, window); });
  if (!installed) return Fail2(installed.error());
  platform = std::move(*installed);
  // Fixed frames take --frame-dt each and run unpaced: headless, or a window whose picture must
  // not depend on how fast the machine draws.
  const bool fixedFrames = platform->headless || o.fixedFrameDt;
  InputSystem* input = world.GetSystem<InputSystem>();
  if (playback) {
    // The recorded screen, whatever size the window came out.
    Screen::SetSize(o.width, o.height);
    if (input) input->SetPlayback(true);
  }

  loading.Attach(scenes);

  std::unique_ptr<TraceWriter> trace;
  if (!o.trace.empty()) {
    Result<std::unique_ptr<TraceWriter>> opened = TraceWriter::Open(o.trace, o.traceEvery);
    if (!opened) return Fail2(opened.error());
    trace = std::move(*opened);
    trace->SetFrameFiller(FillTraceFrame);
  }

  std::unique_ptr<FrameProfileRecorder> profiler;
  if (!o.profile.empty()) {
    Result<std::unique_ptr<FrameProfileRecorder>> opened = FrameProfileRecorder::Open({.path = o.profile});
    if (!opened) return Fail2(opened.error());
    profiler = std::move(*opened);
  }

  std::string error;
  const std::string first = o.demo && o.scene.empty() ? Demo::SceneFor(scenes) : StartScene(o, scenes, error);
  if (!error.empty()) return Fail2(error);
  if (Result<void> loaded = scenes.LoadSceneNow(first); !loaded) return Fail2(loaded.error());

  // Gamepad rumble for the player's tank, in every scene.
  GameObject* rumble = world.CreateObject("Gamepad_Rumble");
  rumble->AddComponent<GamepadRumble>();
  world.DontDestroyOnLoad(*rumble);

  std::unique_ptr<ReplayRecorder> recorder;
  if (!playback) {
    const LocalDate today = SystemInfo::Today();
    start.build = BuildVersion();
    start.scene = first;
    start.seed = o.seed;
    start.date = fmt::format("{:04}-{:02}-{:02}", today.year, today.month, today.day);
    start.language = std::string(SystemInfo::SystemLanguage());
    start.width = Screen::width();
    start.height = Screen::height();
    start.maxDeltaTime = detail::TimeStateRef().maximumDeltaTime;
    start.headless = platform->headless;
    recorder = std::make_unique<ReplayRecorder>(std::move(start), ReplayRecorderSettings{.folder = realDataDir / "replays"});
  } else {
    log::Info("replay: playing {} ({} frames, battle {} from frame {})", given.replay, playback->frameCount(),
              playback->header().battle, playback->header().battleStartFrame);
  }

  if (profiler) world.SetProfiler(profiler.get());
  Demo demo;
  // The demo ends with the battle, or after 15 minutes of game time.
  std::optional<double> runSeconds = o.seconds;
  if (o.demo && !runSeconds && !o.frames) runSeconds = 15 * 60;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!world.quitRequested()) {
    if (playback && playback->finished()) break;
    float dt = float(o.frameDt);
    if (playback) {
      dt = playback->NextFrame(*input);
    } else if (!fixedFrames) {
      const auto now = Clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    const bool lastFrame = (o.frames && Time::frameCount() + 1 >= *o.frames) ||
                           (runSeconds && Time::unscaledTime() + dt >= *runSeconds - 1e-9) ||
                           (playback && playback->finished());
    if (lastFrame && !o.screenshot.empty()) RenderSystem::Current()->RequestScreenshot(o.screenshot);
    world.Frame(dt);
    if (trace) trace->AfterFrame();
    if (recorder && input) recorder->AfterFrame(dt, input->frameInput());
    if (recorder) {
      end.replayNext = ReplayRequests::TakeRequest();
      if (!end.replayNext.empty()) break;
    }
    if (o.frames && Time::frameCount() >= *o.frames) break;
    if (runSeconds && Time::unscaledTime() >= *runSeconds - 1e-9) break;
    if (o.demo && demo.AfterFrame()) break;
    if (playback) {
      if (!fixedFrames) playback->Pace();
    } else if (!fixedFrames && Time::targetFrameRate() > 0) {
      const auto frameEnd = last + std::chrono::duration<double>(1.0 / Time::targetFrameRate());
      FramePacing::WaitUntil(frameEnd);
    }
    last += FramePacing::EndOfFrame();
  }
  if (profiler) {
    world.SetProfiler(nullptr);
    profiler->WriteSummary();
  }
  if (recorder) recorder->Finish();
  if (!world.quitRequested()) world.Quit();
  if (o.demo) Demo::PrintHowToPlay();
  log::Info("ended after {} frames, {:.2f} s of game time", Time::frameCount(), Time::timeAsDouble());
  if (playback) {
    log::Info("replay: {} of {} frames played", playback->framesPlayed(), playback->frameCount());
    if (const std::optional<ReplayOutcome>& recorded = playback->outcome(); recorded && playback->finished()) {
      const std::optional<ReplayOutcome> played = ReplayRecorder::CurrentOutcome();
      auto text = [](const std::optional<ReplayOutcome>& r) {
        return r ? fmt::format("losses {} : {}, {}, {} coins", r->friendLosses, r->enemyLosses,
                               !r->finished ? "running" : r->won ? "won" : "lost", r->money)
                 : std::string("no battle");
      };
      if (played == recorded) log::Info("replay: the battle ended as recorded ({})", text(played));
      else log::Warning("replay: the battle went otherwise: recorded {}, played {}", text(recorded), text(played));
    }
    end.returnToGame = given.returnToGame && !fixedFrames;
    end.width = o.width;
    end.height = o.height;
  }
  return 0;
}

}  // namespace
}  // namespace tb
