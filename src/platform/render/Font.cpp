/*
 * Turns a TrueType file into metrics, line layout and glyph bitmaps. Load checks the file and
 * builds lookup tables in Impl, and the measuring methods read those tables, adding kerning
 * through a small cache. ForEachLineImpl is the one place that splits and wraps text, and Measure
 * is built on it. For drawing, Atlas hands out one GlyphAtlas per pixel size, whose Find bakes a
 * glyph the first time it is asked for, using RasterizeGlyph and packing the result in rows. A
 * font that failed to load keeps empty tables, so the methods that index them test ok first.
 */
#include "platform/render/Font.h"

#include "platform/log/Log.h"
#include "platform/render/TrueTypeCheck.h"
#include "platform/render/Utf8.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace tb {

namespace {
constexpr char32_t kCachedCodePoints = 0x2200;  // code points below this have a direct table
constexpr int kMaxAtlasSide = 4096;
const char* const kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The result is at least 64. A 16 px atlas asks for 335 and gets 512; a 256 px atlas asks for 5362
// and gets 8192, which the caller cuts to kMaxAtlasSide.
int NextPow2(int v) {
  int p = 64;
  while (p < v) p *= 2;
  return p;
}
}  // namespace

// info points into data, so data must not be resized or freed once stbtt_InitFont has run.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
  int ascent = 0, descent = 0, lineGap = 0;
  float emScale = 0;                    // pixels per font unit at 1 px
  std::vector<int> glyphOfCodePoint;    // below kCachedCodePoints
  // Holds an entry for each glyph below numGlyphs. FindGlyph maps larger indices to 0, which is
  // what keeps lookups here in range.
  std::vector<int> advanceOfGlyph;      // font units
  int numGlyphs = 0;
  // Kerning lookups walk the font's tables; a direct-mapped cache of recent pairs keeps text
  // layout cheap without allocating.
  struct KernEntry {
    int left = -1, right = -1, units = 0;
  };
  // A character map may name glyphs the font does not have: those draw as the missing glyph.
  int FindGlyph(char32_t cp) const {
    const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    return g < numGlyphs ? g : 0;
  }
  // Const measuring methods write to this cache, so two threads must not measure with the same
  // font at once.
  mutable std::vector<KernEntry> kernCache = std::vector<KernEntry>(4096);
  int Kern(int left, int right) const {
    // The mask picks one of 4096 entries. Two pairs that share an entry simply replace each other,
    // and the initial -1 values match no real pair.
    KernEntry& e = kernCache[(unsigned(left) * 2654435761u ^ unsigned(right) * 40503u) & 4095u];
    if (e.left != left || e.right != right) e = {left, right, stbtt_GetGlyphKernAdvance(&info, left, right)};
    return e.units;
  }
};

Font::Font(std::string name, std::unique_ptr<Impl> impl) : name_(std::move(name)), impl_(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string& outError) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    outError = "cannot open font file '" + path + "'";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::size_t fileSize = impl->data.size();
  // The zero bytes go behind the file's own data; fileSize keeps the true length for
  // CheckTrueType.
  impl->data.resize(fileSize + kTrueTypeGuardBytes, 0);
  // The first font's offset is read from the first 16 bytes (of a collection or a single font).
  const int offset = fileSize >= 16 ? stbtt_GetFontOffsetForIndex(impl->data.data(), 0) : -1;
  std::string why = "it is cut short";
  // The order matters: stb_truetype does not range-check the offsets it reads from a file, so
  // CheckTrueType has to accept the data before stbtt_InitFont follows them.
  if (offset < 0 || !CheckTrueType(impl->data, fileSize, std::size_t(offset), why) ||
      !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
    outError = "'" + path + "' is not a usable TrueType font: " + why;
    return nullptr;
  }
  impl->ok = true;
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
  impl->emScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
  // Must be set before the loop below, since FindGlyph compares with it and would turn each code
  // point into glyph 0.
  impl->numGlyphs = impl->info.numGlyphs;
  impl->glyphOfCodePoint.resize(kCachedCodePoints);
  for (char32_t cp = 0; cp < kCachedCodePoints; ++cp) impl->glyphOfCodePoint[cp] = impl->FindGlyph(cp);
  impl->advanceOfGlyph.resize(impl->numGlyphs);
  for (int g = 0; g < impl->numGlyphs; ++g) {
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl->info, g, &adv, &lsb);
    impl->advanceOfGlyph[g] = adv;
  }
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
  // the name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  return std::shared_ptr<Font>(new Font(std::move(name), std::move(impl)));
}

// A failed load is remembered as well: the placeholder stays for the rest of the run and the file
// is not tried again.
const std::shared_ptr<Font>& Font::Default() {
  static const std::shared_ptr<Font> font = [] {
    std::string error;
    std::shared_ptr<Font> f = Load(kDefaultFontPath, error);
    if (!f) {
      log::Error("Default font: {} (install fonts-dejavu-core); text will not show", error);
      f = std::shared_ptr<Font>(new Font("missing", std::make_unique<Impl>()));
    }
    return f;
  }();
  return font;
}

bool Font::valid() const { return impl_->ok; }
float Font::Scale(float px) const { return impl_->emScale * px; }
float Font::Ascent(float px) const { return impl_->ascent * Scale(px); }
float Font::Descent(float px) const { return impl_->descent * Scale(px); }
// Descent is negative, so subtracting it adds its depth: ascent 800, descent -200 and gap 90 give
// 1090 font units.
float Font::LineHeight(float px) const { return (impl_->ascent - impl_->descent + impl_->lineGap) * Scale(px); }
int Font::glyphCount() const { return impl_->numGlyphs; }

int Font::GlyphIndex(char32_t cp) const {
  if (!impl_->ok) return 0;
  if (cp < kCachedCodePoints) return impl_->glyphOfCodePoint[cp];
  return impl_->FindGlyph(cp);
}

bool Font::HasGlyph(char32_t cp) const { return impl_->ok && GlyphIndex(cp) != 0; }

float Font::Advance(char32_t cp, float px) const {
  if (!impl_->ok) return 0;
  return impl_->advanceOfGlyph[GlyphIndex(cp)] * Scale(px);
}

float Font::Kerning(char32_t a, char32_t b, float px) const {
  if (!impl_->ok) return 0;
  return impl_->Kern(GlyphIndex(a), GlyphIndex(b)) * Scale(px);
}

// Adds whole font units and scales once at the end, so no rounding builds up along the line.
// Kerning starts with the second glyph.
float Font::MeasureLine(std::string_view text, float px) const {
  if (!impl_->ok) return 0;
  const float s = Scale(px);
  int units = 0, prev = -1;
  for (size_t pos = 0; pos < text.size();) {
    const int g = GlyphIndex(DecodeUtf8(text, pos));
    if (prev >= 0) units += impl_->Kern(prev, g);
    units += impl_->advanceOfGlyph[g];
    prev = g;
  }
  return units * s;
}

void Font::ForEachLineImpl(std::string_view text, float px, float maxWidth, LineFn fn, void* ctx) const {
  auto trimRight = [](std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  };
  size_t lineStart = 0;
  // The <= lets empty text yield one empty line, and text ending in a line break yield a last
  // empty one: "a\n" gives "a" and "".
  while (lineStart <= text.size()) {
    size_t end = text.find('\n', lineStart);
    if (end == std::string_view::npos) end = text.size();
    std::string_view para = text.substr(lineStart, end - lineStart);
    if (maxWidth <= 0 || !impl_->ok) {
      fn(ctx, trimRight(para), MeasureLine(trimRight(para), px));
    } else {
      // Greedy wrapping inside one paragraph.
      size_t start = 0;
      // Runs at least once, so an empty paragraph still reports its line.
      do {
        const float s = Scale(px);
        float width = 0;
        int prev = -1;
        size_t pos = start, lastBreak = std::string_view::npos, cut = para.size();
        while (pos < para.size()) {
          const size_t at = pos;
          const char32_t cp = DecodeUtf8(para, pos);
          const int g = GlyphIndex(cp);
          float w = impl_->advanceOfGlyph[g] * s;
          if (prev >= 0) w += impl_->Kern(prev, g) * s;
          // A space may hang over the edge, as it is trimmed later. The test at > start keeps at
          // least one character on each line, so the loop advances even when a glyph is wider than
          // maxWidth. With 10 px glyphs and maxWidth 30, "ab cde" breaks at the space into "ab"
          // and "cde", while "abcde" is cut into "abc" and "de".
          if (cp != ' ' && width + w > maxWidth && at > start) {
            cut = lastBreak != std::string_view::npos ? lastBreak : at;
            break;
          }
          // pos is already behind the space, so the space stays with the line on the left and is
          // trimmed there.
          if (cp == ' ') lastBreak = pos;
          width += w;
          prev = g;
        }
        // Measured again because width still counts the trailing spaces.
        const std::string_view line = trimRight(para.substr(start, cut - start));
        fn(ctx, line, MeasureLine(line, px));
        start = cut;
        while (start < para.size() && para[start] == ' ') ++start;  // spaces at a break vanish
      } while (start < para.size());
    }
    if (end == text.size()) break;
    lineStart = end + 1;
  }
}

Vector2 Font::Measure(std::string_view text, float px, float maxWidth, float lineSpacing) const {
  float width = 0;
  int lines = 0;
  ForEachLine(text, px, maxWidth, [&](std::string_view, float w) {
    width = std::max(width, w);
    ++lines;
  });
  // Spacing applies to the last line too: 3 lines of 20 px at spacing 1.5 make 90 px.
  return {width, lines * LineHeight(px) * lineSpacing};
}

bool Font::RasterizeGlyph(int glyph, int pixelSize, std::vector<uint8_t>& out, int& w, int& h, float& left,
                          float& top) const {
  w = h = 0;
  left = top = 0;
  if (!impl_->ok || stbtt_IsGlyphEmpty(&impl_->info, glyph)) return false;
  const float s = Scale(float(pixelSize));
  int x0, y0, x1, y1;
  // The box has y pointing down from the baseline, hence the sign change for top: y0 = -12 and y1
  // = 3 give a height of 15 and top = 12.
  stbtt_GetGlyphBitmapBox(&impl_->info, glyph, s, s, &x0, &y0, &x1, &y1);
  w = x1 - x0, h = y1 - y0;
  // A glyph box wider or taller than the largest atlas cannot be drawn (only a broken font has one).
  if (w <= 0 || h <= 0 || w > kMaxAtlasSide || h > kMaxAtlasSide) {
    w = h = 0;
    return false;
  }
  out.assign(size_t(w) * h, 0);
  stbtt_MakeGlyphBitmap(&impl_->info, out.data(), w, h, w, s, s, glyph);
  left = float(x0);
  top = float(-y0);
  return true;
}

GlyphAtlas& Font::Atlas(int pixelSize) const {
  pixelSize = std::clamp(pixelSize, 4, 256);
  // The size itself is the index. Growing the vector moves only the pointers, so references to
  // atlases handed out earlier stay valid.
  if (atlases_.size() <= size_t(pixelSize)) atlases_.resize(pixelSize + 1);
  auto& a = atlases_[pixelSize];
  if (!a) a = std::make_unique<GlyphAtlas>(*this, pixelSize);
  return *a;
}

void Font::Prebake(int pixelSize) const {
  GlyphAtlas& atlas = Atlas(pixelSize);
  const std::pair<char32_t, char32_t> ranges[] = {
      {0x20, 0x7E}, {0xA0, 0xFF}, {0x400, 0x45F}, {0x2013, 0x2014}, {0x2018, 0x201E}, {0x2026, 0x2026},
      {0x20AC, 0x20AC}, {0x20BD, 0x20BD}, {0x2116, 0x2116}};
  for (auto [first, last] : ranges)
    for (char32_t cp = first; cp <= last; ++cp) atlas.Find(cp);
}

GlyphAtlas::GlyphAtlas(const Font& font, int pixelSize) : font_(font), pixelSize_(pixelSize) {
  // Room for the usual Latin and Cyrillic set at this size; it grows if more is asked for.
  const int side = std::min(kMaxAtlasSide, NextPow2(int(std::sqrt(450.0f * 0.75f * 1.3f) * pixelSize)));
  texture_ = std::make_shared<Texture>(
      "Glyphs " + font.name() + " " + std::to_string(pixelSize),
      TextureSettings{side, side, TextureWrap::Clamp, TextureFilter::Bilinear});
  // White everywhere, coverage in alpha, so the atlas blends like any white sprite.
  uint8_t* p = texture_->mutablePixels();
  for (size_t i = 0; i < size_t(side) * side; ++i) p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = 255;
  texture_->MarkChanged();
  // At least one entry, so that glyph 0 of a font that failed to load has a slot and is stored as
  // an empty glyph.
  slotOfGlyph_.assign(std::max(1, font.glyphCount()), -1);
}

const Glyph* GlyphAtlas::Find(char32_t cp) {
  const int g = font_.GlyphIndex(cp);
  if (g < 0 || size_t(g) >= slotOfGlyph_.size()) return nullptr;
  const int slot = slotOfGlyph_[g];
  if (slot >= 0) return &glyphs_[slot];
  return Bake(g);
}

// Packs bitmaps left to right on shelves, as tall as their tallest glyph, and starts a new shelf
// above when a row is full. After a failure the slot stays -1 and full_ stops further attempts.
const Glyph* GlyphAtlas::Bake(int g) {
  if (full_) return nullptr;
  static thread_local std::vector<uint8_t> bitmap;
  Glyph glyph;
  int w = 0, h = 0;
  if (font_.RasterizeGlyph(g, pixelSize_, bitmap, w, h, glyph.left, glyph.top)) {
    const int W = texture_->width();
    // One texel must stay free on both sides. Growing adds height but no width, so a glyph too
    // wide now would not fit later either.
    if (w + 2 > W) {
      full_ = true;
      return nullptr;
    }
    // At width 512 with shelfX_ at 500, a 12 px glyph would need 513 and moves to the next shelf.
    if (shelfX_ + w + 1 > W) {  // next shelf
      shelfY_ += shelfHeight_ + 1;
      shelfX_ = 1;
      shelfHeight_ = 0;
    }
    while (shelfY_ + h + 1 > texture_->height()) {
      if (texture_->height() * 2 > kMaxAtlasSide) {
        log::Warning("Glyph atlas of '{}' at {} px is full; further glyphs are not drawn", font_.name(), pixelSize_);
        full_ = true;
        return nullptr;
      }
      // Grow upwards: rows keep their place, so baked glyphs stay where they are.
      auto grown = std::make_shared<Texture>(texture_->name(), TextureSettings{W, texture_->height() * 2,
                                                                               TextureWrap::Clamp, TextureFilter::Bilinear});
      uint8_t* dst = grown->mutablePixels();
      const size_t oldBytes = texture_->pixels().size(), allBytes = grown->pixels().size();
      std::copy(texture_->pixels().begin(), texture_->pixels().end(), dst);
      for (size_t i = oldBytes; i < allBytes; i += 4) dst[i] = dst[i + 1] = dst[i + 2] = 255, dst[i + 3] = 0;
      grown->MarkChanged();
      // Recorded canvas batches hold plain pointers to the old texture, so it has to stay alive.
      retired_.push_back(std::move(texture_));
      texture_ = std::move(grown);
    }
    glyph.x = shelfX_, glyph.y = shelfY_, glyph.width = w, glyph.height = h;
    uint8_t* px = texture_->mutablePixels();
    for (int r = 0; r < h; ++r) {
      const int row = shelfY_ + (h - 1 - r);  // bitmap rows run top-down, the texture's bottom-up
      for (int c = 0; c < w; ++c) px[(size_t(row) * W + shelfX_ + c) * 4 + 3] = bitmap[size_t(r) * w + c];
    }
    texture_->MarkChanged();
    // The free column keeps bilinear sampling from picking up the neighbouring glyph.
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
  }
  // Glyphs without an outline get a slot too, with zero size, so a space is not rasterized again
  // at each use.
  slotOfGlyph_[g] = static_cast<int>(glyphs_.size());
  glyphs_.push_back(glyph);
  return &glyphs_.back();
}

}  // namespace tb
