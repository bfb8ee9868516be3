#include "app/Game.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <cstdio>
#include <thread>

#include "app/Demo.h"
#include "app/LoadingScreen.h"
#include "app/ReplayBuild.h"
#include "app/ReplayDataFolder.h"
#include "app/ReplayPlayback.h"
#include "app/ReplayRecorder.h"
#include "app/Systems.h"
#include "app/TraceFrame.h"
#include "app/TraceWriter.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/object/SessionStatics.h"
#include "platform/object/World.h"
#include "platform/profile/FrameProfileRecorder.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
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

// Returns the exit code for bad arguments and failed loads, so a caller can report and leave in
// one statement.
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

// What a session is for.
enum class SessionKind {
  Play,    // the game: live input, the player's saves, recorded for replays
  Replay,  // a replay file: a data folder of its own, the recorded input and pace
  Return,  // the played session again, as fast as it runs, up to the frame where it stopped for a
           // replay; from there it goes on live in the player's saves
};

// What lasts from one session to the next: the window, its GL context and the audio device, the
// trace and the profile, and the recording of the played session.
struct Program {
  explicit Program(const Options& o) : options(o) {}
  const Options& options;
  std::filesystem::path dataDir;  // the player's data folder
  std::unique_ptr<Platform> platform;
  LoadingScreen loading;
  std::unique_ptr<TraceWriter> trace;
  std::unique_ptr<FrameProfileRecorder> profiler;
  std::unique_ptr<ReplayRecorder> recorder;
  std::optional<ReplayOutcome> leftAt;  // where the battle stood when the played session stopped for a replay
};

// How a session ended.
struct SessionEnd {
  int code = 0;
  std::string replayNext;  // a replay the result screen asked for
};

// The options a replay's header fixes. A replay played from the result screen runs to its own
// end: the run length, script and demo of the command line belong to the played session.
Options Replayed(Options o, const ReplayHeader& h, SessionKind kind) {
  o.seed = h.seed;
  o.width = h.width;
  o.height = h.height;
  o.systemLanguage = h.language;
  o.date = h.date;
  o.scene = h.scene;
  if (kind == SessionKind::Replay) {
    o.frames.reset();
    o.seconds.reset();
    o.script.clear();
    o.demo = false;
  }
  return o;
}

std::string OutcomeText(const std::optional<ReplayOutcome>& r) {
  return r ? fmt::format("losses {} : {}, {}, {} coins", r->friendLosses, r->enemyLosses,
                         !r->finished ? "running" : r->won ? "won" : "lost", r->money)
           : std::string("no battle");
}

SessionEnd RunSession(Program& p, SessionKind kind, const std::string& replayFile);
int RunSessionFrames(Program& p, SessionKind kind, const std::string& replayFile, SessionEnd& end);

}  // namespace

int RunGame(const Options& o) {
  log::Level level = log::Level::Info;
  log::ParseLevel(o.logLevel, level);
  log::SetMaxLevel(level);
  Program p(o);
  if (!o.dataDir.empty()) Paths::SetDataDir(o.dataDir);
  // The demo never writes into the player's saves: without --data-dir it plays in a folder of its own.
  std::optional<Demo::DataFolder> demoFolder;
  if (o.demo && o.dataDir.empty() && o.replay.empty()) {
    demoFolder.emplace();
    if (!demoFolder->path().empty()) Paths::SetDataDir(demoFolder->path());
  }
  p.dataDir = Paths::DataDir();
  if (!o.trace.empty()) {
    Result<std::unique_ptr<TraceWriter>> opened = TraceWriter::Open(o.trace, o.traceEvery);
    if (!opened) return Fail2(opened.error());
    p.trace = std::move(*opened);
    p.trace->SetFrameFiller(FillTraceFrame);
  }
  if (!o.profile.empty()) {
    Result<std::unique_ptr<FrameProfileRecorder>> opened = FrameProfileRecorder::Open({.path = o.profile});
    if (!opened) return Fail2(opened.error());
    p.profiler = std::move(*opened);
  }

  SessionEnd end;
  if (!o.replay.empty()) {
    end = RunSession(p, SessionKind::Replay, o.replay);
  } else {
    end = RunSession(p, SessionKind::Play, {});
    // The result screen's replay plays in this window; however it ends (its last frame, the window
    // closed), the battle it came from comes back.
    while (end.code == 0 && !end.replayNext.empty()) {
      RunSession(p, SessionKind::Replay, end.replayNext);
      end = RunSession(p, SessionKind::Return, {});
    }
  }
  if (p.profiler) p.profiler->WriteSummary();
  if (o.demo) Demo::PrintHowToPlay();
  return end.code;
}

namespace {

SessionEnd RunSession(Program& p, SessionKind kind, const std::string& replayFile) {
  // The session before this one left its World; what else it left in static state goes now.
  ResetSessionStatics();
  SessionEnd end;
  end.code = RunSessionFrames(p, kind, replayFile, end);
  return end;
}

int RunSessionFrames(Program& p, SessionKind kind, const std::string& replayFile, SessionEnd& end) {
  const Options& given = p.options;
  const log::Level level = log::MaxLevel();
  Paths::SetDataDir(p.dataDir);
  // A replay fixes how the session starts; it plays in a data folder of its own.
  std::unique_ptr<ReplayPlayback> playback;
  if (kind != SessionKind::Play) {
    Result<std::unique_ptr<ReplayPlayback>> opened = kind == SessionKind::Replay
                                                         ? ReplayPlayback::Open(replayFile, p.dataDir)
                                                         : ReplayPlayback::Start(p.recorder->recording(), p.dataDir);
    if (!opened) return Fail2(opened.error());
    playback = std::move(*opened);
    Paths::SetDataDir(playback->dataDir());
    if (kind == SessionKind::Replay)
      log::Info("replay: playing {} ({} frames, battle {} from frame {})", replayFile, playback->frameCount(),
                playback->header().battle, playback->header().battleStartFrame);
  }
  bool returning = kind == SessionKind::Return;
  const Options o = playback ? Replayed(given, playback->header(), kind) : given;
  ReplayRequests::SetRecording(kind == SessionKind::Play);
  Random::InitState(o.seed);
  // What a replay of this session needs to start the same way; the data folder's files are
  // taken before anything opens them.
  ReplayHeader start;
  if (kind == SessionKind::Play) {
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

  // The store of this session's data folder is closed once the World is gone.
  struct CloseStore {
    ~CloseStore() { KeyValueStore::CloseInstance(); }
  } closeStore;
  World world;
  if (playback) detail::TimeStateRef().maximumDeltaTime = playback->header().maxDeltaTime;
  Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
  if (!manager) return Fail2(manager.error());
  SceneManager& scenes = *world.AddSystem(std::move(*manager));
  if (!p.platform) {
    Result<std::unique_ptr<Platform>> opened =
        OpenPlatform(o, [&p](Renderer& renderer, Window& window) { p.loading.ShowFirstFrame(renderer, window); });
    if (!opened) return Fail2(opened.error());
    p.platform = std::move(*opened);
  }
  if (Result<void> installed = InstallSystems(world, *p.platform, o); !installed) return Fail2(installed.error());
  // Fixed frames take --frame-dt each and run unpaced: headless, or a window whose picture must
  // not depend on how fast the machine draws.
  const bool fixedFrames = p.platform->headless || o.fixedFrameDt;
  InputSystem* input = world.GetSystem<InputSystem>();
  if (playback) {
    // The recorded screen, whatever size the window came out.
    Screen::SetSize(o.width, o.height);
    if (input) input->SetPlayback(true);
  }
  p.loading.Attach(scenes);

  // The way back runs unseen behind the loading screen, and the trace and the log already hold
  // what it runs again.
  if (returning) {
    log::Info("replay: back to the battle: the session runs again up to frame {}", playback->frameCount());
    if (!fixedFrames) RenderSystem::Current()->SetPresenting(false);
    p.loading.Show(0, "returning");
    if (p.trace) p.trace->SetPaused(true);
    log::SetMaxLevel(std::min(level, log::Level::Warning));
  }
  struct Restore {
    Program& p;
    log::Level level;
    ~Restore() {
      if (p.trace) p.trace->SetPaused(false);
      log::SetMaxLevel(level);
    }
  } restore{p, level};

  std::string error;
  const std::string first = o.demo && o.scene.empty() ? Demo::SceneFor(scenes) : StartScene(o, scenes, error);
  if (!error.empty()) return Fail2(error);
  if (Result<void> loaded = scenes.LoadSceneNow(first); !loaded) return Fail2(loaded.error());

  // Gamepad rumble for the player's tank, in every scene.
  GameObject* rumble = world.CreateObject("Gamepad_Rumble");
  rumble->AddComponent<GamepadRumble>();
  world.DontDestroyOnLoad(*rumble);

  if (kind == SessionKind::Play) {
    const LocalDate today = SystemInfo::Today();
    start.build = BuildVersion();
    start.scene = first;
    start.seed = o.seed;
    start.date = fmt::format("{:04}-{:02}-{:02}", today.year, today.month, today.day);
    start.language = std::string(SystemInfo::SystemLanguage());
    start.width = Screen::width();
    start.height = Screen::height();
    start.maxDeltaTime = detail::TimeStateRef().maximumDeltaTime;
    start.headless = p.platform->headless;
    p.recorder = std::make_unique<ReplayRecorder>(std::move(start), ReplayRecorderSettings{.folder = p.dataDir / "replays"});
  }

  if (p.profiler && !returning) world.SetProfiler(p.profiler.get());
  Demo demo;
  // The demo ends with the battle, or after 15 minutes of game time.
  std::optional<double> runSeconds = o.seconds;
  if (o.demo && !runSeconds && !o.frames) runSeconds = 15 * 60;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  auto lastShown = last;
  // The end of the way back: the player's saves, the window's input and picture, the recording.
  auto goLive = [&] {
    returning = false;
    input->SetPlayback(false);
    KeyValueStore::CloseInstance();
    playback.reset();
    Paths::SetDataDir(p.dataDir);
    // The date the recording fixed was today's when the session began; from here on the clock tells.
    if (given.date.empty()) SystemInfo::ClearDate();
    if (!fixedFrames) {
      Screen::SetSize(p.platform->window->width(), p.platform->window->height());
      RenderSystem::Current()->SetPresenting(true);
    }
    log::SetMaxLevel(level);
    if (p.trace) p.trace->SetPaused(false);
    if (p.profiler) world.SetProfiler(p.profiler.get());
    ReplayRequests::SetRecording(true);
    const std::optional<ReplayOutcome> now = ReplayRecorder::CurrentOutcome();
    if (now == p.leftAt) log::Info("replay: back in the battle at frame {} ({})", Time::frameCount(), OutcomeText(now));
    else log::Warning("replay: the battle came back otherwise: left {}, back {}", OutcomeText(p.leftAt), OutcomeText(now));
    last = Clock::now();
  };
  while (!world.quitRequested()) {
    if (returning && playback->finished()) goLive();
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
                           (playback && !returning && playback->finished());
    if (lastFrame && !o.screenshot.empty()) RenderSystem::Current()->RequestScreenshot(o.screenshot);
    world.Frame(dt);
    if (p.trace) p.trace->AfterFrame();
    const bool recording = kind != SessionKind::Replay && !returning;
    if (recording && input) p.recorder->AfterFrame(dt, input->frameInput());
    if (recording) {
      end.replayNext = ReplayRequests::TakeRequest();
      if (!end.replayNext.empty()) break;
    }
    // The result screen's replay: a tap or Escape takes the player back to the battle.
    if (kind == SessionKind::Replay && p.recorder && input && input->leaveAsked()) {
      log::Info("replay: left by the player after {} of {} frames", playback->framesPlayed(), playback->frameCount());
      break;
    }
    if (o.frames && Time::frameCount() >= *o.frames) break;
    if (runSeconds && Time::unscaledTime() >= *runSeconds - 1e-9) break;
    if (o.demo && demo.AfterFrame()) break;
    if (returning) {
      if (Clock::now() - lastShown >= std::chrono::milliseconds(100)) {
        lastShown = Clock::now();
        p.loading.Show(float(playback->framesPlayed()) / float(playback->frameCount()), "returning");
      }
    } else if (playback) {
      if (!fixedFrames) playback->Pace();
    } else if (!fixedFrames && Time::targetFrameRate() > 0) {
      const auto frameEnd = last + std::chrono::duration<double>(1.0 / Time::targetFrameRate());
      FramePacing::WaitUntil(frameEnd);
    }
    last += FramePacing::EndOfFrame();
  }
  if (p.profiler) world.SetProfiler(nullptr);
  // A way back that did not get there (the window closed) has nothing to add to the recording.
  if (kind != SessionKind::Replay && !returning) {
    p.leftAt = ReplayRecorder::CurrentOutcome();
    p.recorder->Finish();
  }
  if (!world.quitRequested()) world.Quit();
  log::SetMaxLevel(level);
  log::Info("ended after {} frames, {:.2f} s of game time", Time::frameCount(), Time::timeAsDouble());
  if (kind == SessionKind::Replay) {
    log::Info("replay: {} of {} frames played", playback->framesPlayed(), playback->frameCount());
    if (const std::optional<ReplayOutcome>& recorded = playback->outcome(); recorded && playback->finished()) {
      const std::optional<ReplayOutcome> played = ReplayRecorder::CurrentOutcome();
      if (played == recorded) log::Info("replay: the battle ended as recorded ({})", OutcomeText(played));
      else log::Warning("replay: the battle went otherwise: recorded {}, played {}", OutcomeText(recorded), OutcomeText(played));
    }
  }
  return 0;
}

}  // namespace
}  // namespace tb
