#include "app/Systems.h"

#include "accessibility/AccessibilitySystem.h"
#include "battle/ControlBindings.h"
#include "localization/Language.h"
#include "platform/ads/AdSystem.h"
#include "platform/ads/TestAdNetwork.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/ui/UISystem.h"

namespace tb {
namespace {
// The navigation mesh of a scene stands on its static colliders, apart from the layers that
// rays ignore (2) and the tank layers (9 to 14).
constexpr LayerMask kNavigationGround = ~(LayerBit(2) | LayerBit(9) | LayerBit(10) | LayerBit(11) | LayerBit(12) |
                                          LayerBit(13) | LayerBit(14));

// Gathers the static collider triangles a navigation mesh is built on. Returns false without a
// physics system or when the scene yields no triangles. The cache file takes the active scene's
// name, so a scene named Arena gives navmesh/Arena.navmesh in the data folder; without a scene
// manager cacheFile is left as it came.
bool SceneGround(int sceneId, NavMeshGround& out) {
  const PhysicsSystem* physics = PhysicsSystem::Find();
  if (!physics) return false;
  physics->CollectStaticTriangles(sceneId, kNavigationGround, out.vertices, out.indices);
  if (out.indices.empty()) return false;
  if (const SceneManager* scenes = SceneManager::Instance())
    out.cacheFile = Paths::DataDir() / "navmesh" / (scenes->activeScene().name + ".navmesh");
  return true;
}
}  // namespace

Platform::Platform() = default;
// The audio device closes before the window is destroyed, because members go only after the
// destructor's body has run.
Platform::~Platform() { AudioDevice::Close(); }

Result<std::unique_ptr<Platform>> OpenPlatform(const Options& options,
                                               const std::function<void(Renderer&, Window&)>& windowReady) {
  auto platform = std::make_unique<Platform>();
  if (!options.headless) {
    std::string error;
    platform->window = Window::Create({.width = options.width, .height = options.height, .hidden = true}, error);
    if (platform->window) platform->firstRenderer = GlRenderer::Create(*platform->window, {}, error);
    if (!platform->firstRenderer) {
      log::Warning("no window ({}); running headless", error);
      platform->window.reset();
    }
  }
  platform->headless = platform->window == nullptr;
  if (!platform->headless) {
    // The window appears with its first picture in it, never empty.
    if (windowReady) windowReady(*platform->firstRenderer, *platform->window);
    platform->window->Show();
  }
  AudioDevice::Open({.nullOutput = platform->headless});
  // Once per program: every session after the first one runs on this window and device.
  if (platform->headless) log::Info("platform: headless, no window");
  else log::Info("platform: a window of {} x {}", platform->window->width(), platform->window->height());
  return platform;
}

Result<std::unique_ptr<Platform>> InstallSystems(World& world, const Options& options) {
  Result<std::unique_ptr<Platform>> platform = OpenPlatform(options);
  if (!platform) return platform;
  if (Result<void> installed = InstallSystems(world, **platform, options); !installed) return Failure{installed.error()};
  return platform;
}

Result<void> InstallSystems(World& world, Platform& platform, const Options& options) {
  std::unique_ptr<Renderer> renderer = std::move(platform.firstRenderer);
  if (platform.headless) {
    Screen::SetSize(options.width, options.height);
    auto null = std::make_unique<NullRenderer>(options.width, options.height);
    null->SetCounting(options.drawCounters);
    renderer = std::move(null);
  } else {
    if (!renderer) {
      std::string error;
      renderer = GlRenderer::Create(*platform.window, {}, error);
      if (!renderer) return Fail("the window cannot draw any more: {}", error);
    }
    Screen::SetSize(platform.window->width(), platform.window->height());
  }

  auto* input = world.AddSystem(std::make_unique<InputSystem>(
      InputSystemSettings{.readWindowEvents = !platform.headless, .window = platform.window.get()}));
  // The player's own keys and gamepad buttons, as the options left them.
  ControlBindings::ApplyStored(*input, KeyValueStore::Instance());
  if (!options.script.empty()) {
    if (Result<void> script = input->LoadScript(options.script); !script) return Failure{script.error()};
  }
  auto* ui = world.AddSystem(std::make_unique<UISystem>());
  input->SetWidgetLocator([ui](std::string_view name) { return ui->LocateWidget(name); });
  // A script's screenshots land in the data folder, whatever the script says.
  input->SetScreenshotHandler([](const std::string& name) {
    Result<std::filesystem::path> file = DataFilePath(name, Subfolders::Allow);
    if (!file) {
      log::Error("screenshot {}: {}", name, file.error());
      return;
    }
    std::error_code ec;
    std::filesystem::create_directories(file->parent_path(), ec);
    RenderSystem::Current()->RequestScreenshot(file->string());
  });
  // Adverts come from the local test network; its card sits above every canvas.
  Result<TestAdNetworkSettings> adSettings = LoadTestAdNetworkSettings("AdNetwork");
  if (!adSettings) log::Warning("{}; the advert network runs with its defaults", adSettings.error());
  AdSystem::Install(world, adSettings ? *adSettings : TestAdNetworkSettings{});
  // The card speaks the game's language once a scene has set the active languages.
  AdSystem::SetTextSource([](std::string_view key) {
    if (Language::GetActiveLanguagesList().empty()) return std::string();
    return Language::LoadJson(key).value_or(std::string());
  });
  PhysicsSystem::Install(world);
  NavigationSystem::Install(world).SetGroundProvider(SceneGround);
  RenderSystem& render = RenderSystem::Install(world, {.renderer = std::move(renderer),
                                .window = platform.window.get(),
                                .screenSize = [](int& w, int& h) {
                                  w = Screen::width();
                                  h = Screen::height();
                                }});
  // The user interface draws after the 3D cameras.
  render.AddDrawPass(100, [ui](Canvas2D& canvas) { ui->Draw(canvas); });
  AudioSystem::Install(world);
  // Palette, text size and contrast options, applied to each scene as it loads.
  AccessibilitySystem::Install(world);
  return {};
}

}  // namespace tb
