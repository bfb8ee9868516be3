/*
 * Checks the parts of a TrueType font that stb follows when it draws: tables, counts, glyph
 * outlines, character map and class kerning. CheckTrueType locates the tables first, then
 * validates the header counts, then builds the list of glyph start offsets. The character map,
 * outline and kerning checks come last because they rely on those bounds. The first test that
 * fails puts its reason in `why` and ends the run, so later tests may assume that the earlier ones
 * held.
 */
#include "platform/render/TrueTypeCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tb {

namespace {

// How deep composite glyphs may nest and how many simple glyphs one glyph may expand to: far
// beyond any real font (accents on letters nest once or twice), small enough that drawing one
// glyph stays cheap.
constexpr int kMaxCompositeDepth = 8;
// Depth alone does not bound the work: with 8 parts per level, four levels draw 8^4 = 4096 glyphs,
// which still passes, and a fifth level fails at its second part with 8192.
constexpr std::uint64_t kMaxExpandedGlyphs = 4096;

// A byte range counted from the start of the buffer, not from the font's own header.
struct Table {
  std::size_t offset = 0, length = 0;
  bool found = false;
};

// Reads big-endian numbers at absolute offsets. It keeps a reference, so the buffer must outlive
// it.
class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& data) : data_(data) {}
  // Reads past the buffer give 0 (the checks below never rely on them).
  std::uint32_t U8(std::size_t at) const { return at < data_.size() ? data_[at] : 0; }
  std::uint32_t U16(std::size_t at) const { return U8(at) << 8 | U8(at + 1); }
  // The narrowing to 16 bits restores the sign: 0xFFFF becomes -1, the kind of contour count that
  // marks a composite glyph.
  std::int32_t S16(std::size_t at) const { return std::int16_t(std::uint16_t(U16(at))); }
  std::uint32_t U32(std::size_t at) const { return U16(at) << 16 | U16(at + 2); }

 private:
  const std::vector<unsigned char>& data_;
};

// Returns false in every case, so a caller can record the reason and leave in one statement.
bool Fail(std::string& why, std::string text) {
  why = std::move(text);
  return false;
}

// Composite glyphs: stb draws each component by drawing the glyph it names, recursively.
class Composites {
 public:
  // `starts` needs at least one entry: it holds one more than the number of glyphs, and the
  // per-glyph arrays are sized by subtracting that one.
  Composites(const Reader& r, const Table& glyf, const std::vector<std::size_t>& starts)
      : r_(r), glyf_(glyf), starts_(starts), expanded_(starts.size() - 1, 0), height_(starts.size() - 1, 0),
        state_(starts.size() - 1, 0) {}

  // Results are kept per glyph, so a part shared by many composites is walked once. After a
  // failure some glyphs stay in state 1, so the object must not be used again.
  bool CheckAll(std::string& why) {
    for (std::size_t g = 0; g + 1 < starts_.size(); ++g)
      if (!Expand(g, 0, why)) return false;
    return true;
  }

 private:
  // Counts the simple glyphs glyph `g`, reached through `depth` composites, draws and how deep
  // its parts nest; fails on a loop, deep nesting or too many parts.
  bool Expand(std::size_t g, int depth, std::string& why) {
    if (state_[g] == 1) return Fail(why, "composite glyph " + std::to_string(g) + " contains itself");
    // A finished glyph is not walked again, so its stored height stands in for its parts: height 3
    // reached at depth 6 gives 9 and fails.
    if (depth + (state_[g] == 2 ? height_[g] : 0) > kMaxCompositeDepth)
      return Fail(why, "composite glyphs nest too deep");
    if (state_[g] == 2) return true;
    const std::size_t begin = glyf_.offset + starts_[g], end = glyf_.offset + starts_[g + 1];
    // An empty range is a glyph without an outline, such as a space. It still counts as one drawn
    // glyph.
    if (begin == end || r_.S16(begin) >= 0) {
      if (begin != end && !SimpleFits(g, begin, end, why)) return false;
      expanded_[g] = 1;
      state_[g] = 2;
      return true;
    }
    state_[g] = 1;
    std::uint64_t total = 0;
    int height = 0;
    // Skips the glyph header: the contour count and four bounding box values, 2 bytes each.
    std::size_t at = begin + 10;
    for (bool more = true; more;) {
      if (at + 4 > end) return Fail(why, "composite glyph " + std::to_string(g) + " runs past its end");
      const std::uint32_t flags = r_.U16(at), child = r_.U16(at + 2);
      if (!(flags & 0x2)) return Fail(why, "composite glyph " + std::to_string(g) + " places a part by point numbers");
      // A part's record varies in length: flags and glyph index take 4 bytes, the offsets 2 or 4,
      // and an optional scale 2, 4 or 8. Flags 0x0B give 4 + 4 + 2 = 10 bytes.
      at += 4 + ((flags & 0x1) ? 4 : 2);
      at += (flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
      if (at > end) return Fail(why, "composite glyph " + std::to_string(g) + " runs past its end");
      more = flags & 0x20;
      if (child + 1 < starts_.size()) {  // stb skips parts that name no glyph
        if (!Expand(child, depth + 1, why)) return false;
        total += expanded_[child];
        height = std::max(height, height_[child] + 1);
      }
      // Tested after each part, so the sum stays small: no finished child exceeds the limit, and
      // the total is at most twice the limit here.
      if (total > kMaxExpandedGlyphs) return Fail(why, "composite glyph " + std::to_string(g) + " has too many parts");
    }
    expanded_[g] = total;
    height_[g] = height;
    state_[g] = 2;
    return true;
  }

  // A simple glyph's points must lie inside its own bytes. stb also reads one point past the
  // end when the last point alone starts a contour off the curve.
  bool SimpleFits(std::size_t g, std::size_t begin, std::size_t end, std::string& why) const {
    const std::size_t contours = r_.U16(begin);
    const std::string name = "glyph " + std::to_string(g);
    // The 12 bytes are the 10-byte header and the instruction length; each contour adds a 2-byte
    // end point.
    if (end - begin < 12 + 2 * contours) return Fail(why, name + " is cut short");
    if (contours == 0) return true;
    // The last contour's end point is the highest point index, so one more is the number of
    // points.
    const std::size_t points = 1 + r_.U16(begin + 8 + 2 * contours);
    std::size_t at = begin + 12 + 2 * contours + r_.U16(begin + 10 + 2 * contours), coordinates = 0;
    std::uint32_t lastFlags = 0;
    for (std::size_t p = 0; p < points; ++p) {
      if (at >= end) return Fail(why, name + " is cut short");
      const std::uint32_t flags = r_.U8(at++);
      std::size_t repeat = 0;
      if (flags & 0x8) {
        if (at >= end) return Fail(why, name + " is cut short");
        // A repeat count may run past the last point; it is cut to the points that remain.
        repeat = std::min<std::size_t>(r_.U8(at++), points - 1 - p);
      }
      // Each coordinate takes 1 byte when short, none when it repeats the previous value,
      // otherwise 2. Flags 0x2A with a repeat of 3 need 1 byte for x and none for y, so 4 bytes
      // over four points.
      const std::size_t bytes = ((flags & 0x2) ? 1 : (flags & 0x10) ? 0 : 2) + ((flags & 0x4) ? 1 : (flags & 0x20) ? 0 : 2);
      coordinates += bytes * (1 + repeat);
      p += repeat;
      lastFlags = flags;
    }
    // The subtraction cannot wrap: `at` only moves forward after a test that it is below `end`.
    if (coordinates > end - at) return Fail(why, name + " is cut short");
    // Contour starts as stb finds them: each start names the next one through the end points.
    for (std::size_t start = 0, k = 0; start < points && k < contours; ++k) {
      const std::size_t next = 1 + r_.U16(begin + 10 + 2 * k);
      if (start == points - 1 && !(lastFlags & 0x1)) return Fail(why, name + " ends with a lone off-curve point");
      // An end point that does not advance names no later start, so no further contour begins.
      if (next <= start) break;
      start = next;
    }
    return true;
  }

  const Reader& r_;
  const Table& glyf_;
  const std::vector<std::size_t>& starts_;  // loca: glyph g spans [starts_[g], starts_[g + 1]) in glyf
  std::vector<std::uint64_t> expanded_;
  std::vector<int> height_;
  std::vector<unsigned char> state_;  // 0 unseen, 1 being expanded, 2 done
};

bool CheckCharacterMap(const Reader& r, const Table& cmap, std::string& why) {
  if (cmap.length < 4) return Fail(why, "its character map is cut short");
  const std::size_t records = r.U16(cmap.offset + 2);
  if (4 + 8 * records > cmap.length) return Fail(why, "its character map lists more encodings than it holds");
  // The subtable stb reads: the last Unicode one.
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < records; ++i) {
    const std::size_t record = cmap.offset + 4 + 8 * i;
    const std::uint32_t platform = r.U16(record), encoding = r.U16(record + 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
      const std::size_t offset = r.U32(record + 4);
      // The length test at the top keeps this subtraction from wrapping. The 4 bytes left cover
      // the subtable's format field.
      if (offset > cmap.length - 4) return Fail(why, "a character map subtable lies outside its table");
      chosen = cmap.offset + offset;
    }
  }
  if (!chosen) return Fail(why, "it has no Unicode character map");
  const std::size_t end = cmap.offset + cmap.length;
  switch (r.U16(chosen)) {
    case 0:
    case 4:
    case 6:
      return true;
    case 12:
    case 13: {
      // Held in 64 bits so that 12 times a 32-bit count cannot wrap. Even with no groups the
      // 16-byte header must fit.
      const std::uint64_t groups = r.U32(chosen + 12);
      if (chosen + 16 + 12 * groups > end) return Fail(why, "its character map lists more groups than it holds");
      return true;
    }
    default:
      return Fail(why, "its character map has format " + std::to_string(r.U16(chosen)) + ", which is not read");
  }
}

// Pair kerning by glyph classes indexes a class1 x class2 matrix: the one product of counts stb
// follows in the positioning table.
bool CheckPositioning(const Reader& r, const Table& gpos, std::size_t limit, std::string& why) {
  if (!gpos.found || r.U16(gpos.offset) != 1 || r.U16(gpos.offset + 2) != 0) return true;  // stb ignores it
  const std::size_t lookups = gpos.offset + r.U16(gpos.offset + 8);
  for (std::size_t l = 0, n = r.U16(lookups); l < n; ++l) {
    const std::size_t lookup = lookups + r.U16(lookups + 2 + 2 * l);
    if (r.U16(lookup) != 2) continue;
    for (std::size_t s = 0, m = r.U16(lookup + 4); s < m; ++s) {
      const std::size_t table = lookup + r.U16(lookup + 6 + 2 * s);
      // Only class pairs (format 2) that adjust nothing but the first glyph's advance go on, which
      // makes each matrix cell 2 bytes.
      if (r.U16(table) != 2 || r.U16(table + 4) != 4 || r.U16(table + 6) != 0) continue;
      const std::uint64_t cells = std::uint64_t(r.U16(table + 12)) * r.U16(table + 14);
      if (table + 16 + 2 * cells > limit) return Fail(why, "its kerning classes lie outside the file");
    }
  }
  return true;
}

}  // namespace

// `font` is where this font's header starts in the file. `data` must hold at least `fileSize`
// bytes, since tags are compared directly in the buffer.
bool CheckTrueType(const std::vector<unsigned char>& data, std::size_t fileSize, std::size_t font, std::string& why) {
  const Reader r(data);
  if (font > fileSize || fileSize - font < 12) return Fail(why, "it is cut short");
  const std::size_t tables = r.U16(font + 4);
  if (12 + 16 * tables > fileSize - font) return Fail(why, "its table directory is cut short");
  Table cmap, head, hhea, hmtx, maxp, loca, glyf, gpos;
  const std::pair<const char*, Table*> wanted[] = {{"cmap", &cmap}, {"head", &head}, {"hhea", &hhea},
                                                   {"hmtx", &hmtx}, {"maxp", &maxp}, {"loca", &loca},
                                                   {"glyf", &glyf}, {"GPOS", &gpos}};
  for (std::size_t t = 0; t < tables; ++t) {
    const std::size_t record = font + 12 + 16 * t;
    const std::size_t offset = r.U32(record + 8), length = r.U32(record + 12);
    if (offset > fileSize || length > fileSize - offset) return Fail(why, "a table lies outside the file");
    // If a tag occurs twice, the first record wins.
    for (auto& [tag, table] : wanted)
      if (!table->found && std::memcmp(&data[record], tag, 4) == 0) *table = {offset, length, true};
  }
  for (auto& [tag, table] : wanted)
    if (!table->found && table != &gpos)
      return Fail(why, std::string("its '") + tag + "' table is missing (only TrueType outlines are read)");
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6) return Fail(why, "a header table is cut short");

  const std::uint32_t unitsPerEm = r.U16(head.offset + 18), locFormat = r.U16(head.offset + 50);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return Fail(why, "its em square is out of range");
  if (locFormat > 1) return Fail(why, "its glyph index has an unknown format");
  const std::size_t glyphs = r.U16(maxp.offset + 4);
  if (glyphs == 0) return Fail(why, "it has no glyphs");

  const std::size_t longMetrics = r.U16(hhea.offset + 34);
  // Long metrics take 4 bytes and the remaining glyphs 2 each: 100 glyphs with 60 long ones need
  // 240 + 80 = 320 bytes.
  if (longMetrics == 0 || longMetrics > glyphs || 4 * longMetrics + 2 * (glyphs - longMetrics) > hmtx.length)
    return Fail(why, "its glyph metrics do not cover its glyphs");

  const std::size_t entry = locFormat ? 4 : 2;
  if ((glyphs + 1) * entry > loca.length) return Fail(why, "its glyph index does not cover its glyphs");
  std::vector<std::size_t> starts(glyphs + 1);
  for (std::size_t g = 0; g <= glyphs; ++g) {
    // The short format stores half the offset, so 150 means byte 300. The extra last entry gives
    // the final glyph its end.
    starts[g] = locFormat ? r.U32(loca.offset + 4 * g) : std::size_t(r.U16(loca.offset + 2 * g)) * 2;
    // Starts that do not decrease and stay within the table let the outline checks subtract begin
    // from end without wrapping.
    if (starts[g] > glyf.length || (g > 0 && starts[g] < starts[g - 1]))
      return Fail(why, "glyph " + std::to_string(g) + " lies outside the outline table");
  }
  return CheckCharacterMap(r, cmap, why) && Composites(r, glyf, starts).CheckAll(why) &&
         CheckPositioning(r, gpos, data.size(), why);
}

}  // namespace tb
