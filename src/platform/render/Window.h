#pragma once
// The program's window with its OpenGL 3.3 core context (SDL2). Headless runs make none. The
// SDL event pump belongs to the input module; it matches events by id() and tells the window
// about size changes with NotifyResized (the renderer also checks the size every frame).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

struct WindowSettings {
  std::string title = "Tank Battle";
  int width = 1280;   // pixels
  int height = 720;
  bool resizable = true;
  bool fullscreen = false;  // desktop-sized borderless fullscreen
  bool vsync = true;
  int msaaSamples = 0;      // 0 = off; falls back to 0 when the display cannot
  // Opens unmapped until Show(), so the player sees no empty window while the first picture is
  // being made.
  bool hidden = false;
};

class Window {
 public:
  // Null with outError set when there is no display or no OpenGL 3.3 core.
  static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& outError);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the drawable area in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  // Re-reads the drawable size; true (and the resize listeners called) when it changed.
  bool NotifyResized();
  // Called with the new pixel size after each change. Returns an id for RemoveResizeListener.
  int AddResizeListener(std::function<void(int, int)> listener);
  void RemoveResizeListener(int id);

  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Vertical sync; false when the driver refused (vsync() then tells what holds).
  bool SetVSync(bool on);
  bool vsync() const { return vsync_; }
  void SetTitle(std::string_view title);
  void SetSize(int width, int height);

  // The SDL window id, to match SDL window events.
  uint32_t id() const;
  // The SDL_Window* (for the input module, which includes SDL itself).
  void* nativeHandle() const;
  int msaaSamples() const { return msaa_; }
  // Shows the finished frame.
  void Present();
  // Maps a window opened hidden (nothing when it shows already).
  void Show();

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_ = 0, height_ = 0, msaa_ = 0;
  bool fullscreen_ = false, vsync_ = false;
  int nextListener_ = 1;
  std::vector<std::pair<int, std::function<void(int, int)>>> listeners_;
};

}  // namespace tb
