/*
 * Shared parts of all renderers: draw items, the render scale and PNG output. SaveScreenshot
 * obtains pixels through the virtual ReadPixels and hands them to WritePng.
 */
#include "platform/render/Renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace tb {

DrawItem MakeDrawItem(const Mesh& mesh, std::span<const MaterialPtr> materials, const Matrix4& model, int layer) {
  DrawItem item;
  item.mesh = &mesh;
  item.materials = materials;
  item.model = model;
  item.worldBounds = mesh.bounds().Transformed(model);
  item.layer = layer;
  return item;
}

// NaN would pass through clamp unchanged, so non-finite values become full scale.
void Renderer::SetRenderScale(float scale) {
  renderScale_ = std::isfinite(scale) ? std::clamp(scale, 0.5f, 1.0f) : 1.0f;
}

// Width 1281 at scale 0.5 is 640.5, rounded to 641; the floor of 1 covers a zero-sized screen.
int Renderer::sceneWidth() const { return std::max(1, int(std::lround(width() * renderScale_))); }
int Renderer::sceneHeight() const { return std::max(1, int(std::lround(height() * renderScale_))); }

bool Renderer::SaveScreenshot(const std::string& path, std::string& outError) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    outError = "screenshot '" + path + "': a headless run has no picture to save";
    return false;
  }
  return WritePng(path, rgba, w, h, outError);
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height, std::string& outError) {
  // Widening to size_t before multiplying avoids int overflow; 1280 x 720 needs 3,686,400 bytes.
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) {
    outError = "screenshot '" + path + "': no pixels to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    outError = "screenshot '" + path + "': cannot write the file";
    return false;
  }
  return true;
}

}  // namespace tb
