#include "app/Game.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/Demo.h"
#include "app/LoadingScreen.h"
#include "app/Systems.h"
#include "app/TraceFrame.h"
#include "app/TraceWriter.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/object/World.h"
#include "platform/profile/FrameProfileRecorder.h"
#include "platform/render/RenderSystem.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SystemInfo.h"
#include "platform/time/Time.h"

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
    const std::string name = scenes.NameAt(std::stoi(o.scene));
    if (name.empty()) error = "--scene " + o.scene + ": no scene has that build index";
    return name;
  }
  if (scenes.BuildIndexOf(o.scene) < 0) error = "--scene " + o.scene + ": no scene of that name is in the scene index";
  return o.scene;
}

}  // namespace

int RunGame(const Options& o) {
  log::Level level = log::Level::Info;
  log::ParseLevel(o.logLevel, level);
  log::SetMaxLevel(level);
  Random::InitState(o.seed);
  if (!o.dataDir.empty()) Paths::SetDataDir(o.dataDir);
  if (!o.systemLanguage.empty() && !SystemInfo::SetSystemLanguage(o.systemLanguage))
    return Fail2("--system-language " + o.systemLanguage + ": not a language name (e.g. English, Russian)");
  if (!o.date.empty()) {
    const std::optional<LocalDate> date = SystemInfo::ParseDate(o.date);
    if (!date || !SystemInfo::SetDate(date->year, date->month, date->day))
      return Fail2("--date " + o.date + ": expected a real date as YYYY-MM-DD");
  }

  std::unique_ptr<Platform> platform;  // outlives the World: the window, the audio device
  World world;
  Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
  if (!manager) return Fail2(manager.error());
  SceneManager& scenes = *world.AddSystem(std::move(*manager));
  Result<std::unique_ptr<Platform>> installed = InstallSystems(world, o);
  if (!installed) return Fail2(installed.error());
  platform = std::move(*installed);
  const bool fixedFrames = platform->headless;

  LoadingScreen loading;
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

  if (profiler) world.SetProfiler(profiler.get());
  Demo demo;
  // The demo ends with the battle, or after 15 minutes of game time.
  std::optional<double> runSeconds = o.seconds;
  if (o.demo && !runSeconds && !o.frames) runSeconds = 15 * 60;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!world.quitRequested()) {
    float dt = float(o.frameDt);
    if (!fixedFrames) {
      const auto now = Clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    const bool lastFrame = (o.frames && Time::frameCount() + 1 >= *o.frames) ||
                           (runSeconds && Time::unscaledTime() + dt >= *runSeconds - 1e-9);
    if (lastFrame && !o.screenshot.empty()) RenderSystem::Current()->RequestScreenshot(o.screenshot);
    world.Frame(dt);
    if (trace) trace->AfterFrame();
    if (o.frames && Time::frameCount() >= *o.frames) break;
    if (runSeconds && Time::unscaledTime() >= *runSeconds - 1e-9) break;
    if (o.demo && demo.AfterFrame()) break;
    if (!fixedFrames && Time::targetFrameRate() > 0) {
      const auto frameEnd = last + std::chrono::duration<double>(1.0 / Time::targetFrameRate());
      std::this_thread::sleep_until(frameEnd);
    }
  }
  if (profiler) {
    world.SetProfiler(nullptr);
    profiler->WriteSummary();
  }
  if (!world.quitRequested()) world.Quit();
  log::Info("ended after {} frames, {:.2f} s of game time", Time::frameCount(), Time::timeAsDouble());
  return 0;
}

}  // namespace tb
