#include "app/Systems.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace tb {

Platform::Platform() = default;
Platform::~Platform() { AudioDevice::Close(); }

Result<std::unique_ptr<Platform>> InstallSystems(World& world, const Options& options) {
  auto platform = std::make_unique<Platform>();
  std::unique_ptr<Renderer> renderer;
  if (!options.headless) {
    std::string error;
    platform->window = Window::Create({.width = options.width, .height = options.height}, error);
    if (platform->window) renderer = GlRenderer::Create(*platform->window, {}, error);
    if (!renderer) {
      log::Warning("no window ({}); running headless", error);
      platform->window.reset();
    }
  }
  platform->headless = renderer == nullptr;
  if (platform->headless) {
    Screen::SetSize(options.width, options.height);
    renderer = std::make_unique<NullRenderer>(options.width, options.height);
  } else {
    Screen::SetSize(platform->window->width(), platform->window->height());
  }

  NavigationSystem::Install(world);
  RenderSystem::Install(world, {.renderer = std::move(renderer),
                                .window = platform->window.get(),
                                .screenSize = [](int& w, int& h) {
                                  w = Screen::width();
                                  h = Screen::height();
                                }});
  AudioDevice::Open({.nullOutput = platform->headless});
  AudioSystem::Install(world);
  return platform;
}

}  // namespace tb
