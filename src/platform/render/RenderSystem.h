#pragma once
// The rendering facility in the frame. After LateUpdate and the removal of destroyed objects
// (OnEndOfFrame) it: sends visibility notices (every MeshRenderer's world bounds against every
// enabled camera, also headless), renders the enabled cameras by depth, runs the 2D passes
// (the UI's canvases, then the full-screen overlay) and presents.
//
// The program makes the renderer (GlRenderer over the window, or NullRenderer headless) and
// adds one RenderSystem to the World. Cameras, renderers and lights register themselves while
// enabled, whether or not the system exists yet.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/World.h"
#include "platform/render/Renderer.h"

namespace tb {

class Window;

// How the sun's shadows are drawn, whatever the scene's light asks for: none, hard (one tap per
// pixel) or as the scene's light authors them (soft where it asks for soft shadows).
enum class ShadowQuality { Off = 0, Low = 1, High = 2 };

struct RenderSystemSettings {
  std::unique_ptr<Renderer> renderer;  // required; owned by the system
  // Windowed: the window whose vertical sync follows Time::vSyncCount().
  Window* window = nullptr;
  // Where the screen size comes from (e.g. the input module's Screen). A headless renderer is
  // resized to it every frame. Null = the renderer's own size.
  std::function<void(int& width, int& height)> screenSize;
};

class RenderSystem final : public WorldSystem {
 public:
  // Adds a RenderSystem to the world (replacing nothing: a second call returns the first).
  static RenderSystem& Install(World& world, RenderSystemSettings settings);
  ~RenderSystem() override;

  // The system of the current world, or null.
  static RenderSystem* Current();
  // The size of the screen cameras draw on, in pixels: the current system's screen, or the
  // default 1280 x 720 when there is none.
  static int screenWidth();
  static int screenHeight();

  // Also, with the log at level debug, writes one line of the renderer's counters (draw calls,
  // triangles) and the frame rate averaged over every 5 seconds of real time.
  void OnEndOfFrame() override;

  Renderer& renderer() { return *renderer_; }
  // Light and atmosphere before the scene's Light and RenderSettings are applied.
  Environment& baseEnvironment() { return base_; }
  // What the last frame was drawn with.
  const Environment& environment() const { return current_; }
  // Applied from the next frame on.
  void SetShadowQuality(ShadowQuality quality) { shadowQuality_ = quality; }
  ShadowQuality shadowQuality() const { return shadowQuality_; }
  // The game's window (null when headless).
  Window* window() const { return window_; }
  // While off, frames still send their visibility notices but draw and present nothing, so the
  // window keeps the picture it shows (a loading screen over a session that runs ahead unseen).
  void SetPresenting(bool presenting) { presenting_ = presenting; }

  // 2D drawing after the 3D cameras, lowest order first (the UI: canvases at 100, the overlay at
  // 200). Returns an id for RemoveDrawPass.
  using DrawPass = std::function<void(Canvas2D&)>;
  int AddDrawPass(int order, DrawPass pass);
  void RemoveDrawPass(int id);

  // A PNG of this frame, written when it is presented (an error is logged when headless).
  void RequestScreenshot(std::string path) { renderer_->RequestScreenshot(std::move(path)); }

  // Runs the visibility notices alone (the frame does it itself; tests and tools).
  void UpdateVisibility();
  // Draw items of the last frame (diagnostics).
  size_t drawItemCount() const { return items_.size(); }

 private:
  explicit RenderSystem(RenderSystemSettings settings);
  void Collect();
  void EnvironmentForFrame();

  std::unique_ptr<Renderer> renderer_;
  Window* window_ = nullptr;
  std::function<void(int&, int&)> screenSize_;
  int appliedVSync_ = -1;
  Environment base_, current_;
  bool presenting_ = true;
  ShadowQuality shadowQuality_ = ShadowQuality::High;
  struct Pass {
    int id, order;
    DrawPass draw;
  };
  std::vector<Pass> passes_;
  int nextPassId_ = 1;
  std::vector<DrawItem> items_;
  bool itemsCurrent_ = false;  // items_ made by UpdateVisibility and no hook has run since
  bool drawing_ = true;        // false: a headless renderer counting nothing (no draw items)
  std::vector<class Camera*> cameras_;
  std::vector<Frustum> frusta_;
  struct Notice {
    ObjectHandle object;
    bool visible;
  };
  std::vector<Notice> notices_;
  // Frame counters summed for the debug log line (level debug).
  struct StatsWindow {
    int frames = 0, maxDrawCalls = 0;
    long drawCalls = 0, shadowDrawCalls = 0, canvasDrawCalls = 0, triangles = 0;
    double seconds = 0, renderThreadSeconds = 0;
    double processStart = -1;  // process CPU time at the window's first frame
    std::string busiest;       // the draws of the frame with the most
  } statsWindow_;
  void LogStats();
};

}  // namespace tb
