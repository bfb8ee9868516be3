#include "platform/render/Texture.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {
constexpr int kMaxSize = 8192;
// Rounds half away from zero as lround does, without its library call (generated textures set
// millions of pixels): the scaled value is never negative, so truncation is its floor. NaN is 0.
uint8_t ToByte(float v) {
  const float scaled = v > 0.0f ? std::min(v, 1.0f) * 255.0f : 0.0f;
  const int whole = static_cast<int>(scaled);
  return static_cast<uint8_t>(scaled - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
}
}  // namespace

Texture::Texture(std::string name, const TextureSettings& s)
    : name_(std::move(name)), wrap_(s.wrap), filter_(s.filter) {
  width_ = std::clamp(s.width, 1, kMaxSize);
  height_ = std::clamp(s.height, 1, kMaxSize);
  if (width_ != s.width || height_ != s.height)
    log::Error("Texture '{}': size {} x {} is outside 1..{}; using {} x {}", name_, s.width, s.height, kMaxSize,
               width_, height_);
  pixels_.assign(size_t(width_) * height_ * 4, 0);
}

void Texture::SetPixel(int x, int y, const Color& c) {
  // C++ % keeps the sign of a negative x, hence the second step: with width 4, -1 gives -1, then
  // 3.
  x = ((x % width_) + width_) % width_;
  y = ((y % height_) + height_) % height_;
  uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  x = ((x % width_) + width_) % width_;
  y = ((y % height_) + height_) % height_;
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::Fill(const Color& c) {
  const uint8_t v[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(v, v + 4, &pixels_[i]);
  ++version_;
}

}  // namespace tb
