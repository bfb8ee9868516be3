#pragma once
// The windowed renderer over OpenGL 3.3 core. Lit, textured meshes with a directional light,
// a shadow map (one or four filtered taps), hemispheric ambient light, exponential fog and a gradient
// sky; lighting in linear space (display values decoded with gamma 2), output encoded again. Draws of one mesh
// are instanced (colour and main uv transform per instance); small lone meshes that draw alike
// are merged into one world-space stream per view (see RenderQueue). Below a render scale of 1 the 3D views are drawn into an offscreen target and
// scaled up to the window (colour filtered, depth copied for the 2D pass's depth-tested parts).
// Uses the window's context on the thread that made it.
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

#include <memory>
#include <string>

namespace tb {

struct GlRendererSettings {
  int shadowMapSize = 1024;  // texels per side (each frame fills it: software rasterizers feel the size)
  // Texture filtering at grazing angles; 1 = off. Software rasterizers pay dearly for it.
  int anisotropy = 1;
  // Counts the fragments the 3D views shade (FrameStats::samplesPassed) with an occlusion query
  // around each view; a diagnostic that waits for the device at the end of every view.
  bool countSamples = false;
};

class GlRenderer final : public Renderer {
 public:
  // Null with outError set when the shaders cannot be built.
  static std::unique_ptr<GlRenderer> Create(Window& window, const GlRendererSettings& settings, std::string& outError);
  ~GlRenderer() override;

  bool headless() const override { return false; }
  int width() const override;
  int height() const override;

  void BeginFrame() override;
  void RenderView(const CameraView& camera, std::span<const DrawItem> items, const Environment& env) override;
  void EndFrame() override;
  bool ReadPixels(std::vector<uint8_t>& outRgba, int& outWidth, int& outHeight) override;
  // On (the default): draws that differ only in colour or uv transform, and small meshes alone
  // in their draw, share draws (RenderQueue::SetMerging). Off draws the reference picture.
  void SetMergeDraws(bool on);
  std::string DescribeLastView() const override;

 private:
  GlRenderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tb
