#pragma once
// A TrueType font for measuring and drawing text. Sizes are pixel sizes of the em square. The
// metrics work without any graphics device (headless runs measure exactly as windowed ones);
// glyph bitmaps are baked on demand into one atlas texture per whole pixel size.
#include "platform/math/Types.h"
#include "platform/render/Texture.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

// A glyph's bitmap in an atlas. Pixel rect (x, y from the bottom of the atlas); the bitmap's
// top-left corner lies `left` to the right of and `top` above the pen position on the baseline.
struct Glyph {
  int x = 0, y = 0, width = 0, height = 0;
  float left = 0, top = 0;
};

class Font;

class GlyphAtlas {
 public:
  GlyphAtlas(const Font& font, int pixelSize);
  int pixelSize() const { return pixelSize_; }
  // The atlas texture: white, alpha = coverage. When it fills up it is replaced by one twice as
  // tall (glyphs keep their pixels), so compute uvs from the texture current at drawing time.
  const TexturePtr& texture() const { return texture_; }
  // The baked glyph of a code point (the font's missing-glyph box for code points it lacks);
  // nullptr only when the atlas is full. The address stays valid as long as the atlas.
  const Glyph* Find(char32_t codePoint);
  int glyphCount() const { return static_cast<int>(glyphs_.size()); }

 private:
  const Glyph* Bake(int glyphIndex);

  const Font& font_;
  int pixelSize_;
  TexturePtr texture_;
  std::vector<int> slotOfGlyph_;  // font glyph index -> index in glyphs_, -1 = not baked
  std::deque<Glyph> glyphs_;  // stable addresses
  std::vector<TexturePtr> retired_;  // atlases outgrown this run, kept for draws already recorded
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
  bool full_ = false;
};

class Font {
 public:
  // Reads a .ttf file; null (with outError set) when it is missing or not a font.
  static std::shared_ptr<Font> Load(const std::string& path, std::string& outError);
  // DejaVu Sans from the system's font folder, loaded once. When it cannot be read this logs
  // one error and returns a font without glyphs (every width 0).
  static const std::shared_ptr<Font>& Default();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  bool valid() const;

  // Vertical metrics at a pixel size: ascent above the baseline (> 0), descent (<= 0), and the
  // distance from one baseline to the next.
  float Ascent(float px) const;
  float Descent(float px) const;
  float LineHeight(float px) const;
  float Advance(char32_t codePoint, float px) const;
  float Kerning(char32_t left, char32_t right, float px) const;
  bool HasGlyph(char32_t codePoint) const;

  // Width of one line (no line breaks) including kerning.
  float MeasureLine(std::string_view utf8, float px) const;
  // Splits text into lines at '\n' and, when maxWidth > 0, at spaces (inside a word longer than
  // the line) so that each line fits. Calls fn(line, width) for each line; trailing spaces of
  // wrapped lines are left out. Allocates nothing.
  template <class Fn>
  void ForEachLine(std::string_view utf8, float px, float maxWidth, Fn&& fn) const {
    ForEachLineImpl(utf8, px, maxWidth,
                    [](void* ctx, std::string_view line, float width) { (*static_cast<Fn*>(ctx))(line, width); },
                    &fn);
  }
  // Width of the widest line and height of all lines (line count x line height x spacing).
  Vector2 Measure(std::string_view utf8, float px, float maxWidth = 0, float lineSpacing = 1) const;

  // The atlas of a whole pixel size (4..256, clamped), created on first use. The atlases are a
  // cache: a const font still bakes glyphs into them.
  GlyphAtlas& Atlas(int pixelSize) const;
  // Bakes Latin, Latin-1, Cyrillic and common punctuation into the atlas of a size.
  void Prebake(int pixelSize) const;

  // Font glyph index of a code point (0 = the missing-glyph box) and baking (atlas use).
  int GlyphIndex(char32_t codePoint) const;
  int glyphCount() const;
  // Renders one glyph at a pixel size into an 8-bit buffer (top row first); returns false when
  // the glyph has no outline (a space). outLeft/outTop as in Glyph.
  bool RasterizeGlyph(int glyphIndex, int pixelSize, std::vector<uint8_t>& out, int& outWidth, int& outHeight,
                      float& outLeft, float& outTop) const;

 private:
  struct Impl;
  Font(std::string name, std::unique_ptr<Impl> impl);
  using LineFn = void (*)(void*, std::string_view, float);
  void ForEachLineImpl(std::string_view utf8, float px, float maxWidth, LineFn fn, void* ctx) const;
  float Scale(float px) const;

  std::string name_;
  std::unique_ptr<Impl> impl_;
  mutable std::vector<std::unique_ptr<GlyphAtlas>> atlases_;  // by pixel size
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace tb
