#pragma once
// Puts the engine's facilities into the World in frame order (after the scene manager):
// input, physics, navigation, user interface, rendering, audio. The returned platform owns
// the window and the audio device; it must outlive the World.
#include <functional>
#include <memory>

#include "app/CommandLine.h"
#include "platform/json/Result.h"
#include "platform/object/World.h"

namespace tb {

class Window;

struct Platform {
  std::unique_ptr<Window> window;  // null when headless
  bool headless = true;
  Platform();
  ~Platform();
};

class Renderer;

// windowReady gets the window (still hidden) and its renderer as soon as they can show a
// picture, before the other facilities start; the window shows when it returns. So the first
// thing the player sees is that picture, and it comes early.
Result<std::unique_ptr<Platform>> InstallSystems(World& world, const Options& options,
                                                 const std::function<void(Renderer&, Window&)>& windowReady = {});

}  // namespace tb
