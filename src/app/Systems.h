#pragma once
// Puts the engine's facilities into the World in frame order (after the scene manager):
// input, physics, navigation, user interface, rendering, audio. The platform owns the window and
// the audio device; it outlives every World that uses it (one session after another).
#include <functional>
#include <memory>

#include "app/CommandLine.h"
#include "platform/json/Result.h"
#include "platform/object/World.h"

namespace tb {

class Renderer;
class Window;

// What the program's sessions share: the window with its OpenGL context, and the audio device.
struct Platform {
  std::unique_ptr<Window> window;  // null when headless
  bool headless = true;
  // The renderer that drew the window's first picture, until the first session takes it.
  std::unique_ptr<Renderer> firstRenderer;
  Platform();
  ~Platform();
};

// Opens the window (unless headless; without a display the run goes on headless) and the audio
// device. windowReady gets the window (still hidden) and its renderer as soon as they can show a
// picture, before the audio device opens; the window shows when it returns. So the first thing
// the player sees is that picture, and it comes early.
Result<std::unique_ptr<Platform>> OpenPlatform(const Options& options,
                                               const std::function<void(Renderer&, Window&)>& windowReady = {});

// Installs the facilities of one session into world, on platform's window and audio device.
Result<void> InstallSystems(World& world, Platform& platform, const Options& options);

// Both, for a single session (tests, tools).
Result<std::unique_ptr<Platform>> InstallSystems(World& world, const Options& options);

}  // namespace tb
