/*
 * Loads the fuzzed bytes as a font file and, if accepted, measures text and rasterises glyphs with
 * it.
 */
#include <vector>

#include "FuzzFolders.h"
#include "Targets.h"
#include "platform/log/Log.h"
#include "platform/render/Font.h"

namespace tb::fuzz {

int Font(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  const std::filesystem::path file = FuzzRoot() / "fuzz.ttf";
  WriteFuzzFile(file, data, size);
  std::string error;
  const std::shared_ptr<tb::Font> font = tb::Font::Load(file.string(), error);
  if (!font) return 0;
  // What the user interface asks of a font: metrics, layout with wrapping and kerning, glyphs.
  (void)font->LineHeight(24);
  (void)font->Measure("Tank Battle\nTAV Wa \xd0\x91\xd0\xbe\xd0\xb9 \xe2\x82\xac", 24, 80);
  // The buffer and sizes are reused, so each call meets what the previous glyph left.
  std::vector<uint8_t> bitmap;
  int width = 0, height = 0;
  float left = 0, top = 0;
  for (const char32_t cp : {U'A', U'W', U'g', U' ', U'\u0411', U'\uFFFD'})
    (void)font->RasterizeGlyph(font->GlyphIndex(cp), 32, bitmap, width, height, left, top);
  // The glyph count comes from the font, so the cap of 64 bounds the time one input takes.
  for (int glyph = 0; glyph < font->glyphCount() && glyph < 64; ++glyph)
    (void)font->RasterizeGlyph(glyph, 16, bitmap, width, height, left, top);
  return 0;
}

}  // namespace tb::fuzz
