#include "app/LoadingScreen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "localization/Language.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/object/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scenes/SceneManager.h"
#include "platform/time/FramePacing.h"

namespace tb {
namespace {

// The bar as last drawn, -1 while no load runs (the page's tests read it).
float gShownProgress = -1;

// The text under key in the chosen language, or fallback when the table lacks it.
std::string Translated(const std::string& key, std::string_view fallback) {
  std::optional<std::string> value = Language::LoadJson(key);
  return value && !value->empty() ? *value : std::string(fallback);
}

// Seconds since the kernel started this process (its start time in /proc, against the boot
// clock), so the time spent loading the program's libraries counts too; empty where unknown.
std::optional<double> SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name (which may hold spaces) start after its closing bracket
  // with the 3rd; the start time is the 22nd.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
  const double started = double(ticks) / double(sysconf(_SC_CLK_TCK));
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - started;
}

}  // namespace

void LoadingScreen::ShowFirstFrame(Renderer& renderer, Window& window) {
  // Drawn once into the hidden window (the first draw builds the fonts), then again once it is
  // mapped: a picture swapped before the window is mapped is not kept.
  Draw(renderer, 0, "reading");
  window.Show();
  Draw(renderer, 0, "reading");
  if (const std::optional<double> seconds = SecondsSinceProcessStart())
    log::Info("first frame: the loading screen, {:.2f} s after the program started", *seconds);
}

void LoadingScreen::Attach(SceneManager& scenes) {
  scenes.SetProgressListener([this](float progress, std::string_view stage) { Show(progress, std::string(stage)); });
  // While the scene manager reports "preparing" (between 0.5 and 1) the mesh is built, then
  // (without worker threads) the scene's music and sounds are made.
  if (NavigationSystem* nav = NavigationSystem::Find()) {
    nav->SetBuildProgress([this](float p) { Show(0.5f + 0.35f * p, "navigation mesh"); });
  }
  if (World* world = World::CurrentOrNull()) {
    if (AudioSystem* audio = world->GetSystem<AudioSystem>())
      audio->SetPrepareProgress([this](float p) { Show(0.85f + 0.1f * p, "sounds"); });
  }
}

void LoadingScreen::Show(float progress, const std::string& stage) {
  using Clock = std::chrono::steady_clock;
  if (progress <= 0 || !loading_) {
    loading_ = true;
    started_ = Clock::now();
    lastPrinted_ = -1;
    stage_.clear();  // a new load: the language may have changed since the last one
    title_.clear();
    loadingLabel_.clear();
  }
  if (progress >= 1) loading_ = false;
  RenderSystem* render = RenderSystem::Current();
  if (!render) return;
  Renderer& r = render->renderer();
  if (r.headless()) {
    // Quick loads stay quiet; slow ones say how far they are, every tenth.
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    if (seconds > 1.0 && progress - lastPrinted_ >= 0.1f) {
      std::fprintf(stderr, "loading: %3d%% (%s, %.1f s)\n", int(progress * 100), stage.c_str(), seconds);
      lastPrinted_ = progress;
    }
    return;
  }
  // Reports come far more often than frames (after every slice of the navigation mesh build):
  // a frame is drawn when one is due, or when the stage changes. Where drawing is slow (a
  // software renderer) the load works longer between frames, up to a tenth of a second, so that
  // it is not mostly drawing.
  const Clock::time_point now = Clock::now();
  if (stage == stage_ && now < nextFrameAt_ && progress < 1) return;
  Draw(r, progress, stage);
  gShownProgress = progress < 1 ? progress : -1;
  // In the browser the page shows the frame only once the program hands it control.
  FramePacing::EndOfFrame();
  const Clock::time_point drawn = Clock::now();
  nextFrameAt_ = drawn + std::clamp<Clock::duration>(3 * (drawn - now), kFrameInterval, kMostWorkBetweenFrames);
}

void LoadingScreen::Draw(Renderer& r, float progress, const std::string& stage) {
  // The window's labels are in the chosen language; looked up once per stage, not per report.
  if (stage != stage_) {
    stage_ = stage;
    stageLabel_ = Translated(stage == "navigation mesh" ? "loading.navigation" : "loading." + stage, stage);
    if (title_.empty()) title_ = Translated("menu.title", "Tank Battle");
    if (loadingLabel_.empty()) loadingLabel_ = Translated("loading", "Loading...");
  }
  r.BeginFrame();
  Canvas2D& c = r.canvas();
  const float w = float(r.width()), h = float(r.height());
  c.DrawRect(Rect(0, 0, w, h), Color(0.07f, 0.09f, 0.08f));
  const float barW = w * 0.6f, barH = std::max(12.0f, h * 0.025f);
  const Rect bar((w - barW) / 2, h * 0.4f, barW, barH);
  c.DrawRect(bar, Color(0.2f, 0.23f, 0.21f));
  c.DrawRect(Rect(bar.x, bar.y, barW * std::clamp(progress, 0.0f, 1.0f), barH), Color(0.55f, 0.75f, 0.35f));
  TextStyle title{.size = std::max(20.0f, h * 0.05f), .color = Color::White(), .align = TextAlign::Center, .shadow = true};
  c.DrawText(Rect(0, bar.yMax() + barH, w, title.size * 1.5f), title_, title);
  TextStyle label{.size = std::max(14.0f, h * 0.025f), .color = Color(0.8f, 0.85f, 0.8f), .align = TextAlign::Center};
  c.DrawText(Rect(0, bar.y - label.size * 2.2f, w, label.size * 1.5f), fmt::format("{}  {}  {}%", loadingLabel_, stageLabel_, int(progress * 100)), label);
  r.EndFrame();
}

}  // namespace tb

#ifdef __EMSCRIPTEN__
// The loading bar's fraction as last drawn, or -1 when no scene is loading.
extern "C" EMSCRIPTEN_KEEPALIVE float tb_loading_progress() { return tb::gShownProgress; }
#endif
