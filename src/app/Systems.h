#pragma once
// Puts the engine's facilities into the World in frame order (after the scene manager):
// input, physics, navigation, user interface, rendering, audio. The returned platform owns
// the window and the audio device; it must outlive the World.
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

Result<std::unique_ptr<Platform>> InstallSystems(World& world, const Options& options);

}  // namespace tb
