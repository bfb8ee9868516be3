/*
 * Takes a frame through the steps of a drawing renderer but only counts: BeginFrame zeroes the
 * running stats, each RenderView adds its queue's passes and its pixels, and EndFrame adds the
 * canvas and publishes the total as lastStats_. Until EndFrame has run, lastStats_ still holds the
 * frame before.
 */
#include "platform/render/NullRenderer.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {
// The GL renderer's default, so both plan the same shadow passes.
constexpr int kShadowMapSize = 1024;
}  // namespace

NullRenderer::NullRenderer(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  canvas_.Begin(width_, height_);
}

// Reaches the canvas at the next BeginFrame. Sizes below 1 become 1, so the virtual screen is
// never empty.
void NullRenderer::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void NullRenderer::BeginFrame() {
  stats_ = FrameStats{};
  canvas_.Begin(width_, height_);
}

void NullRenderer::RenderView(const CameraView& camera, std::span<const DrawItem> items, const Environment& env) {
  queue_.Build(camera, items, env, sceneWidth(), sceneHeight(), kShadowMapSize);
  queue_.AddTo(stats_);
  const Rect& vp = queue_.pixelViewport();
  stats_.viewPixels += long(std::lround(vp.width)) * long(std::lround(vp.height));
}

void NullRenderer::EndFrame() {
  stats_.canvasDrawCalls = static_cast<int>(canvas_.batches().size());
  stats_.drawCalls += stats_.canvasDrawCalls;
  stats_.triangles += static_cast<long>(canvas_.triangleCount());
  if (!screenshotPath_.empty()) {
    log::Error("Screenshot '{}' not written: a headless run draws no picture", screenshotPath_);
    screenshotPath_.clear();
  }
  lastStats_ = stats_;
}

std::string NullRenderer::DescribeLastView() const { return queue_.Breakdown(); }

bool NullRenderer::ReadPixels(std::vector<uint8_t>&, int& w, int& h) {
  w = h = 0;
  return false;
}

}  // namespace tb
