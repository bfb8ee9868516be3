#pragma once
// The headless renderer: a virtual screen of width x height pixels with no window and no
// graphics device. Views are culled and batched as the GL renderer does (the counters are the
// same); the canvas records and measures as usual; nothing is drawn and screenshots fail.
#include "platform/render/RenderQueue.h"
#include "platform/render/Renderer.h"

namespace tb {

class NullRenderer final : public Renderer {
 public:
  NullRenderer(int width, int height);

  bool headless() const override { return true; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  // Changes the virtual screen (as a window resize would).
  void Resize(int width, int height);

  void BeginFrame() override;
  void RenderView(const CameraView& camera, std::span<const DrawItem> items, const Environment& env) override;
  void EndFrame() override;
  bool ReadPixels(std::vector<uint8_t>& outRgba, int& outWidth, int& outHeight) override;

 private:
  int width_, height_;
  RenderQueue queue_;
};

}  // namespace tb
