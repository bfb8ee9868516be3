#pragma once
// An RGBA8 image for the renderer. Pixel rows run from the bottom (v = 0) to the top (v = 1).
// Colour textures hold display (sRGB-encoded) values; the 3D renderer decodes them for lighting.
#include "platform/math/Types.h"
#include "platform/render/GpuResource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tb {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Nearest, Bilinear, Trilinear };

struct TextureSettings {
  int width = 1;   // [Limit: 1..8192]
  int height = 1;  // [Limit: 1..8192]
  TextureWrap wrap = TextureWrap::Repeat;
  TextureFilter filter = TextureFilter::Trilinear;  // trilinear builds mipmaps on the device
};

class Texture {
 public:
  // All pixels start transparent black. Sizes outside the limits are clamped (and logged).
  Texture(std::string name, const TextureSettings& settings);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  TextureWrap wrap() const { return wrap_; }
  TextureFilter filter() const { return filter_; }
  void SetWrap(TextureWrap w) { wrap_ = w; ++version_; }
  void SetFilter(TextureFilter f) { filter_ = f; ++version_; }
  // 2D drawing (sprites, particles) with this texture adds its light (colour x alpha) to the
  // picture instead of covering what is behind: flames, flashes, sparks.
  bool additive() const { return additive_; }
  void SetAdditive(bool additive) { additive_ = additive; }

  // width * height * 4 bytes, row by row from the bottom.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Direct access for generators; call MarkChanged after writing.
  uint8_t* mutablePixels() { return pixels_.data(); }
  void MarkChanged() { ++version_; }

  // Colour channels 0..1 (display values), clamped; coordinates wrap to the texture.
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;
  void Fill(const Color& c);

  uint64_t version() const { return version_; }
  std::unique_ptr<GpuResource>& gpu() const { return gpu_; }

 private:
  std::string name_;
  int width_, height_;
  TextureWrap wrap_;
  TextureFilter filter_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  bool additive_ = false;
  mutable std::unique_ptr<GpuResource> gpu_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace tb
