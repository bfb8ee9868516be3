#pragma once
// The headless renderer: a virtual screen of width x height pixels with no window and no
// graphics device. Views are culled and batched as the GL renderer does (the counters are the
// same); the canvas records and measures as usual; nothing is drawn and screenshots fail.
// With counting off (a headless run nobody inspects, e.g. a benchmark) the render system skips
// the views' culling, batching and shadow lists and the 2D passes; visibility notices still go
// out, and every counter stays at zero.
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
  // On by default (tests read the counters).
  void SetCounting(bool on) { counting_ = on; }
  bool counting() const { return counting_; }

  void BeginFrame() override;
  void RenderView(const CameraView& camera, std::span<const DrawItem> items, const Environment& env) override;
  void EndFrame() override;
  bool ReadPixels(std::vector<uint8_t>& outRgba, int& outWidth, int& outHeight) override;
  std::string DescribeLastView() const override;

 private:
  int width_, height_;
  bool counting_ = true;
  RenderQueue queue_;
};

}  // namespace tb
