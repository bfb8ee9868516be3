/*
 * Tests text from bytes to drawn quads: UTF-8 decoding, font metrics and line breaking, the glyph
 * atlas, canvas layout, and the checks made when a font file is loaded. The font tests share a
 * fixture that stops each of them early if the default font is not usable. Expected widths come
 * from the font's own measurements instead of fixed numbers, so the layout tests check that
 * measuring, wrapping and drawing agree with each other. The last test needs no default font: it
 * writes altered copies of a small font to a temporary directory and loads them.
 */
#include "platform/render/Canvas2D.h"
#include "platform/render/Font.h"
#include "platform/render/Utf8.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tb {
namespace {

// DecodeUtf8 moves pos forward itself, and the loop ends when pos reaches the end. It therefore
// has to consume at least one byte on malformed input too, or this would never finish.
std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t pos = 0; pos < s.size();) out.push_back(DecodeUtf8(s, pos));
  return out;
}

TEST(Utf8, DecodingTable) {
  constexpr char32_t R = kReplacementCharacter;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<char32_t> expected;
  };
  // A cut-off but otherwise valid start counts as one error: E2 82 gives a single R. A second byte
  // that cannot follow its lead is an error of its own: 80 may not follow E0, so E0 80 AF gives
  // three. Some literals are split because a hex escape would swallow a following letter such as b
  // or A as another digit.
  const Case cases[] = {
      {"ascii", "Tank", {'T', 'a', 'n', 'k'}},
      {"cyrillic (2 bytes)", "Привет", {0x41F, 0x440, 0x438, 0x432, 0x435, 0x442}},
      {"euro sign (3 bytes)", "\xE2\x82\xAC", {0x20AC}},
      {"emoji (4 bytes)", "\xF0\x9F\x92\xA5", {0x1F4A5}},
      {"stray continuation byte", "a\x80" "b", {'a', R, 'b'}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong 3-byte", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate half", "\xED\xA0\x80", {R, R, R}},
      {"truncated at the end", "x\xE2\x82", {'x', R}},
      {"truncated before ascii", "\xE2\x82" "A", {R, 'A'}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"invalid lead byte", "\xFF" "z", {R, 'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes), c.expected);
    // The length counts code points with replacements included, so it has to agree with the
    // decoder on malformed input as well.
    EXPECT_EQ(Utf8Length(c.bytes), c.expected.size());
  }
}

TEST(Utf8, EncodeRoundTrip) {
  std::string s;
  // Covers every encoded length: one byte for 'A', two for 0xE9 and 0x416, three for 0x20BD, and
  // four for the last two, which end at the highest valid code point.
  const char32_t cps[] = {'A', 0xE9, 0x416, 0x20BD, 0x1F600, 0x10FFFF};
  for (char32_t cp : cps) AppendUtf8(s, cp);
  EXPECT_EQ(Decode(s), std::vector<char32_t>(std::begin(cps), std::end(cps)));
  std::string bad;
  // A surrogate has to be replaced while encoding. Written out as raw bytes ED A0 80 it would
  // decode to three replacement characters, not the single one expected here.
  AppendUtf8(bad, 0xD800);
  EXPECT_EQ(Decode(bad), std::vector<char32_t>{kReplacementCharacter});
}

class FontTest : public ::testing::Test {
 protected:
  // Bound when the fixture is constructed, before SetUp runs, so Default() has to give an object
  // even when no font could be loaded; valid() then tells the two cases apart.
  const Font& font = *Font::Default();
  void SetUp() override { ASSERT_TRUE(font.valid()) << "DejaVu Sans is missing (fonts-dejavu-core)"; }
};

TEST_F(FontTest, LatinAndCyrillicMeasure) {
  struct Case {
    const char* text;
  };
  for (const char* text : {"Hello, tanks!", "Победа", "Поражение", "Использовать", "Mixed Текст 123"}) {
    SCOPED_TRACE(text);
    for (size_t pos = 0; pos < std::string_view(text).size();) {
      const char32_t cp = DecodeUtf8(text, pos);
      EXPECT_TRUE(font.HasGlyph(cp)) << std::hex << uint32_t(cp);
    }
    // Width is the advances plus kerning; it scales with the size.
    float sum = 0;
    // Zero means there is no previous letter yet, so the first one adds its advance without
    // kerning.
    char32_t prev = 0;
    for (size_t pos = 0; pos < std::string_view(text).size();) {
      const char32_t cp = DecodeUtf8(text, pos);
      if (prev) sum += font.Kerning(prev, cp, 20);
      sum += font.Advance(cp, 20);
      prev = cp;
    }
    const float w20 = font.MeasureLine(text, 20);
    EXPECT_GT(w20, 20.0f);
    EXPECT_NEAR(w20, sum, 1e-3);
    EXPECT_NEAR(font.MeasureLine(text, 40), 2 * w20, 1e-3);
  }
  EXPECT_GT(font.Ascent(20), 0);
  EXPECT_LT(font.Descent(20), 0);
  // Descent is negative, below the baseline, so subtracting it adds the two parts: an ascent of 18
  // and a descent of -4 would need a line height of at least 22.
  EXPECT_GE(font.LineHeight(20), font.Ascent(20) - font.Descent(20));
  // A wide letter is wider than a narrow one; Cyrillic Ш is wider than Latin i.
  EXPECT_GT(font.Advance(U'Ш', 20), font.Advance(U'i', 20));
}

TEST_F(FontTest, KerningPairsTighten) {
  EXPECT_LT(font.Kerning('A', 'V', 32), 0.0f);
  // The pair's kerning has to reach MeasureLine too, not just the Kerning lookup.
  EXPECT_LT(font.MeasureLine("AV", 32), font.Advance('A', 32) + font.Advance('V', 32));
}

TEST_F(FontTest, LinesAndWrapping) {
  const float lh = font.LineHeight(16);
  EXPECT_NEAR(font.Measure("one\ntwo\nthree", 16).y, 3 * lh, 1e-4);
  EXPECT_NEAR(font.Measure("one\ntwo\nthree", 16).x, font.MeasureLine("three", 16), 1e-4);
  EXPECT_NEAR(font.Measure("", 16).y, lh, 1e-4) << "an empty text is one empty line";

  // Collects the lines as owned strings and checks each reported width against the limit, with a
  // little slack for float rounding.
  auto lines = [&](std::string_view text, float maxWidth) {
    std::vector<std::string> out;
    font.ForEachLine(text, 16, maxWidth, [&](std::string_view line, float width) {
      EXPECT_LE(width, maxWidth + 1e-3f) << line;
      out.emplace_back(line);
    });
    return out;
  };
  const float twoWords = font.MeasureLine("aaa bbb", 16);
  // The space where the line breaks belongs to neither line.
  EXPECT_EQ(lines("aaa bbb ccc", twoWords + 1), (std::vector<std::string>{"aaa bbb", "ccc"}));
  // The limit is the wider of the two expected lines, so both fit whichever word is longer in this
  // font, while the whole text does not.
  const float longest = std::max(font.MeasureLine("Огонь по", 16), font.MeasureLine("готовности", 16));
  EXPECT_EQ(lines("Огонь по готовности", longest + 0.5f),
            (std::vector<std::string>{"Огонь по", "готовности"}));
  // A word longer than the line is cut inside.
  const float fourA = font.MeasureLine("aaaa", 16);
  // Half a unit of slack leaves no room for a fifth letter, so ten letters split into 4 + 4 + 2.
  const auto cut = lines("aaaaaaaaaa", fourA + 0.5f);
  EXPECT_EQ(cut, (std::vector<std::string>{"aaaa", "aaaa", "aa"}));
}

TEST_F(FontTest, AtlasBakesTheUsualSetAndGlyphsHaveCoverage) {
  font.Prebake(18);
  GlyphAtlas& atlas = font.Atlas(18);
  EXPECT_GE(atlas.glyphCount(), 95 + 96 + 96);
  const Glyph* a = atlas.Find(U'Ж');
  ASSERT_TRUE(a);
  EXPECT_GT(a->width, 5);
  EXPECT_GT(a->height, 8);
  EXPECT_NEAR(a->top, font.Ascent(18) * 0.75f, font.Ascent(18) * 0.3f);
  int covered = 0;
  const Texture& tex = *atlas.texture();
  // Index 3 of each RGBA pixel is alpha, which holds the glyph's coverage; this counts the pixels
  // that are more than half covered.
  for (int y = a->y; y < a->y + a->height; ++y)
    for (int x = a->x; x < a->x + a->width; ++x) covered += tex.pixels()[(size_t(y) * tex.width() + x) * 4 + 3] > 128;
  EXPECT_GT(covered, a->width * a->height / 6);
  const Glyph* space = atlas.Find(' ');
  ASSERT_TRUE(space);
  // A space still has an atlas entry, with zero width, so a null result from Find is not how blank
  // glyphs are told apart.
  EXPECT_EQ(space->width, 0);
  // A code point the font lacks draws its missing-glyph box (and measures the same way).
  EXPECT_FALSE(font.HasGlyph(0xE000));
  const Glyph* missing = atlas.Find(0xE000);
  ASSERT_TRUE(missing);
  EXPECT_GT(missing->width, 0);
  EXPECT_GT(font.Advance(0xE000, 18), 0);
}

TEST_F(FontTest, CanvasTextMatchesMeasurement) {
  Canvas2D canvas;
  canvas.Begin(400, 200);
  TextStyle style;
  style.size = 24;
  style.align = TextAlign::Center;
  style.verticalAlign = TextVerticalAlign::Middle;
  const Rect rect{100, 50, 200, 100};
  canvas.DrawText(rect, "ТАНК", style);
  ASSERT_EQ(canvas.vertices().size(), 4u * 4) << "one quad per letter";
  // The bounds start inverted, so the first vertex replaces both ends of each range.
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const CanvasVertex& v : canvas.vertices()) {
    x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
    y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
  }
  // Centred: the ink is balanced around the rect's centre (letters' side bearings aside).
  EXPECT_NEAR((x0 + x1) / 2, rect.center().x, 2.5f);
  // The vertical tolerance is wider because the line's height includes room for descenders, which
  // these capitals do not use.
  EXPECT_NEAR((y0 + y1) / 2, rect.center().y, 4.0f);
  const Vector2 size = Canvas2D::MeasureText("ТАНК", style);
  EXPECT_NEAR(size.x, font.MeasureLine("ТАНК", 24), 1e-4);
  EXPECT_LE(x1 - x0, size.x + 2);
  // Outline draws eight copies under the text, shadow one more.
  canvas.Begin(400, 200);
  style.outline = true;
  style.shadow = true;
  canvas.DrawText(rect, "ТАНК", style);
  // Begin emptied the canvas, so the 16 vertices of the first draw are not counted: 4 letters x 4
  // vertices x (1 text + 8 outline + 1 shadow) = 160.
  EXPECT_EQ(canvas.vertices().size(), 4u * 4 * 10);
  // Wrapped text stays inside the rect's width.
  canvas.Begin(400, 200);
  TextStyle wrapped;
  wrapped.size = 16;
  wrapped.wrap = true;
  canvas.DrawText({0, 0, 80, 200}, "Уничтожено врагов: 12 из 20", wrapped);
  for (const CanvasVertex& v : canvas.vertices()) EXPECT_LE(v.position.x, 81.0f);
}


// A small font with three outline glyphs and one composite made of two of them; each case damages
// one field the way a cut or hostile file would. The font reader follows offsets unchecked, so
// every such file must be refused with its reason before any glyph is read.
TEST(FontFile, DamagedFontsAreRefusedWithTheirReason) {
  std::ifstream in(std::string(TB_SOURCE_DIR) + "/tests/fuzz/corpus/font/composite.ttf", std::ios::binary);
  const std::vector<unsigned char> intact{std::istreambuf_iterator<char>(in), {}};
  // The offsets in the table below are positions in this exact file. If the font is regenerated,
  // they have to be worked out again even if the size stays the same.
  ASSERT_EQ(intact.size(), 432u);
  // The bytes overwrite the intact font from offset "at". A null reason marks the font that must
  // load; otherwise the reason is a piece of the expected error text.
  struct Case {
    const char* what;
    std::size_t at;
    std::vector<unsigned char> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"intact", 0, {}, nullptr},
      {"a table past the end", 36, {0x00, 0xff, 0xff, 0xff}, "a table lies outside the file"},
      {"more metrics than the table holds", 394, {0x00, 0xff}, "glyph metrics do not cover"},
      {"a glyph past the outline table", 416, {0xff, 0xff}, "glyph 2 lies outside the outline table"},
      {"a character map far away", 132, {0x7f, 0xff, 0xff, 0xff}, "subtable lies outside its table"},
      {"a composite made of itself", 290, {0x00, 0x03}, "composite glyph 3 contains itself"},
      {"a zero em square", 322, {0x00, 0x00}, "em square is out of range"},
      {"no glyphs", 428, {0x00, 0x00}, "it has no glyphs"},
      {"cut in the table directory", 0, {}, "table directory is cut short"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = intact;
    // Overwrites in place, so offset plus length must stay within the 432 bytes. An empty list
    // changes nothing.
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + std::ptrdiff_t(c.at));
    // The case is picked by its name, so the "cut" prefix matters. A 12-byte header and 16-byte
    // table entries put byte 40 inside the second entry.
    if (std::string_view(c.what).starts_with("cut")) bytes.resize(40);
    const std::string path = (dir / "font.ttf").string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Load opens it. Opening also truncates, so nothing of the previous case's file remains.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::string error;
    const std::shared_ptr<Font> font = Font::Load(path, error);
    if (!c.reason) {
      ASSERT_TRUE(font) << error;
      std::vector<uint8_t> bitmap;
      int w = 0, h = 0;
      float left = 0, top = 0;
      EXPECT_TRUE(font->RasterizeGlyph(3, 32, bitmap, w, h, left, top));  // the composite draws
      // The intact font has no refusal to check.
      continue;
    }
    EXPECT_FALSE(font);
    // Looks for the reason and the file name as parts of the message, so the wording around them
    // may change.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("font.ttf"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tb
