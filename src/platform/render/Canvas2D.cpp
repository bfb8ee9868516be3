/*
 * Turns drawing calls into one shared vertex and index list plus a list of batches. A shape is
 * reduced to corner points; Use then picks or opens the batch for the current clip, matrix and
 * texture, Vertex stores the transformed points and Triangle adds indices to that batch, so Use
 * has to come first. Text takes an extra step: glyph quads are laid out in placed_ and then
 * emitted once per copy. Begin resets the recording, and MergeDraws reads it to join neighbouring
 * batches, renumbering slots in a copy of the vertices.
 */
#include "platform/render/Canvas2D.h"

#include "platform/render/Utf8.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {
constexpr float kPi = 3.14159265358979f;
// Clamps first, so values outside 0..1 cannot wrap in the byte, and rounds to nearest: 0.5 gives
// 127.5 and then 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Rects that do not meet give size zero, not a negative one: x spans 0..10 and 20..30 give x0 =
// 20, x1 = 10 and width 0, which DrawQuad and the text methods test for.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

// (1, 0.5, 0, 1) packs to 0xFF0080FF.
uint32_t PackColor(const Color& c) {
  return uint32_t(Channel(c.r)) | uint32_t(Channel(c.g)) << 8 | uint32_t(Channel(c.b)) << 16 |
         uint32_t(Channel(c.a)) << 24;
}

// The axes are directions and pass through o's axes only; the origin is a point and goes through
// all of o.Apply, translation included.
Affine2D Affine2D::Then(const Affine2D& o) const {
  // o(this(p)) = o.x * (x.x p.x + y.x p.y + origin.x) + o.y * (...) + o.origin
  return {o.x * x.x + o.y * x.y, o.x * y.x + o.y * y.y, o.Apply(origin)};
}

Affine2D Affine2D::RotateAbout(const Vector2& pivot, float degrees, const Vector2& scale) {
  const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
  Affine2D t;
  t.x = Vector2(c, s) * scale.x;
  t.y = Vector2(-s, c) * scale.y;
  // Chosen so that the pivot maps to itself. With pivot (10, 0), 90 degrees and scale 1 the axes
  // are (0, 1) and (-1, 0), the origin is (10, -10), and point (12, 0) lands on (10, 2).
  t.origin = pivot - t.x * pivot.x - t.y * pivot.y;
  return t;
}

// Also drops a clip, transform or matrix still set from the previous frame; the slot limits are
// kept.
void Canvas2D::Begin(int w, int h) {
  width_ = w, height_ = h;
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  matrices_.clear();
  clipStack_.clear();
  transform_ = Affine2D{};
  matrix_ = -1;
}

// Entries are already intersected with those below, so the top alone is the effective clip and a
// pop restores the enclosing one. Clip rects do not pass through transform_.
void Canvas2D::PushClipRect(const Rect& r) {
  clipStack_.push_back(clipStack_.empty() ? r : Intersect(clipStack_.back(), r));
}

void Canvas2D::PopClipRect() {
  if (!clipStack_.empty()) clipStack_.pop_back();
}

// Adds an entry on each call, and batches compare matrices by index, so setting an equal matrix
// again still starts a new batch.
void Canvas2D::SetMatrix(const Matrix4& m, bool depthTest) {
  matrices_.push_back({m, depthTest});
  matrix_ = static_cast<int>(matrices_.size() - 1);
}

// The entries in matrices_ stay, because recorded batches refer to them by index.
void Canvas2D::ResetMatrix() { matrix_ = -1; }

void Canvas2D::SetTextureSlots(int slots) { textureSlots_ = std::clamp(slots, 1, kCanvasTextureSlots); }
void Canvas2D::SetMatrixSlots(int slots) { matrixSlots_ = std::clamp(slots, 1, kCanvasMatrixSlots); }

// Only the newest batch is a candidate, which keeps triangles in recorded order. A texture it
// already holds reuses its slot, a new one takes the next free slot, and otherwise a new batch
// opens. Additive blending is a vertex bit, so it never splits a batch.
void Canvas2D::Use(const Texture* texture) {
  const bool clipped = !clipStack_.empty();
  const Rect clip = clipped ? clipStack_.back() : Rect{};
  const uint32_t blend = texture && texture->additive() ? kCanvasAdditive : 0;
  if (!batches_.empty()) {
    CanvasBatch& b = batches_.back();
    if (b.clipped == clipped && (!clipped || b.clip == clip) && b.matrix == matrix_) {
      // Plain colour takes no slot, so it fits even a batch whose slots are all taken.
      if (!texture) {
        vertexTexture_ = kCanvasUntextured;
        return;
      }
      for (int i = 0; i < b.textureCount; ++i)
        if (b.textures[i] == texture) {
          vertexTexture_ = uint32_t(i) | blend;
          return;
        }
      if (b.textureCount < textureSlots_) {
        b.textures[b.textureCount] = texture;
        vertexTexture_ = uint32_t(b.textureCount++) | blend;
        return;
      }
    }
    if (b.indexCount == 0) batches_.pop_back();
  }
  CanvasBatch& b = batches_.emplace_back();
  b.clip = clip;
  b.clipped = clipped;
  b.matrix = matrix_;
  b.firstIndex = static_cast<uint32_t>(indices_.size());
  if (texture) {
    b.textures[0] = texture;
    b.textureCount = 1;
    vertexTexture_ = blend;
  } else {
    vertexTexture_ = kCanvasUntextured;
  }
}

// Adds each batch to the last draw while it fits, else opens a new draw. Only the output copy of
// the vertices is changed, so the recording can be merged again.
void Canvas2D::MergeDraws(std::vector<CanvasVertex>& outVertices, std::vector<CanvasDraw>& outDraws) const {
  outVertices = vertices_;
  outDraws.clear();
  for (const CanvasBatch& b : batches_) {
    if (b.indexCount == 0) continue;
    const bool depth = b.matrix >= 0 && matrices_[size_t(b.matrix)].depthTest;
    // Which of the batch's textures and its matrix the current draw lacks.
    auto fits = [&](const CanvasDraw& d) {
      // Clip and depth test belong to the whole draw and have to be equal; the matrix is chosen
      // per vertex, so different ones may share a draw.
      if (d.clipped != b.clipped || (b.clipped && !(d.clip == b.clip)) || d.depthTest != depth) return false;
      int newTextures = 0;
      for (int i = 0; i < b.textureCount; ++i)
        newTextures += std::find(d.textures, d.textures + d.textureCount, b.textures[i]) == d.textures + d.textureCount;
      const bool newMatrix = std::find(d.matrices, d.matrices + d.matrixCount, b.matrix) == d.matrices + d.matrixCount;
      return d.textureCount + newTextures <= textureSlots_ && d.matrixCount + int(newMatrix) <= matrixSlots_;
    };
    if (outDraws.empty() || !fits(outDraws.back())) {
      CanvasDraw& d = outDraws.emplace_back();
      d.depthTest = depth;
      d.clip = b.clip;
      d.clipped = b.clipped;
      d.firstIndex = b.firstIndex;
    }
    CanvasDraw& d = outDraws.back();
    uint32_t slotOf[kCanvasTextureSlots] = {};
    for (int i = 0; i < b.textureCount; ++i) {
      // When the texture is absent, find returns the end position, which is just where the append
      // below puts it, so at is right in both cases.
      const Texture* const* at = std::find(d.textures, d.textures + d.textureCount, b.textures[i]);
      if (at == d.textures + d.textureCount) d.textures[d.textureCount++] = b.textures[i];
      slotOf[i] = uint32_t(at - d.textures);
    }
    const int* m = std::find(d.matrices, d.matrices + d.matrixCount, b.matrix);
    if (m == d.matrices + d.matrixCount) d.matrices[d.matrixCount++] = b.matrix;
    const uint32_t matrixBits = uint32_t(m - d.matrices) << kCanvasMatrixShift;
    d.indexCount = b.firstIndex + b.indexCount - d.firstIndex;
    // A batch's vertices follow the previous batch's, so its indices span one run of them.
    uint32_t lo = UINT32_MAX, hi = 0;
    for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
      lo = std::min(lo, indices_[i]);
      hi = std::max(hi, indices_[i]);
    }
    for (uint32_t v = lo; v <= hi; ++v) {
      uint32_t& t = outVertices[v].texture;
      // slotOf maps the batch's slot to the draw's. Slot 15 means no texture and has to stay, as
      // slotOf has only 8 entries. Batch slot 0 moved to draw slot 3 with matrix slot 2 gives 3 |
      // 2 << 8 = 515.
      const uint32_t slot = t & 15u;
      t = (slot == kCanvasUntextured ? kCanvasUntextured : slotOf[slot]) | (t & kCanvasAdditive) | matrixBits;
    }
  }
}

// Applies transform_ while recording, so a change of transform does not split a batch. The
// returned index counts from the start of the frame, not of the batch.
uint32_t Canvas2D::Vertex(const Vector2& p, const Vector2& uv, uint32_t color) {
  vertices_.push_back({transform_.Apply(p), uv, color, vertexTexture_});
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void Canvas2D::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
  batches_.back().indexCount += 3;
}

// Invisible quads return before Use, so they neither open a batch nor take a slot. The split runs
// from corner 0 to corner 2, so corners have to follow the outline.
void Canvas2D::DrawQuad(const Vector2 (&p)[4], const Vector2 (&uv)[4], const Color& color, const Texture* texture) {
  if (color.a <= 0) return;
  if (!clipStack_.empty()) {
    const Rect& c = clipStack_.back();
    if (c.width <= 0 || c.height <= 0) return;
  }
  Use(texture);
  const uint32_t col = PackColor(color);
  const uint32_t a = Vertex(p[0], uv[0], col), b = Vertex(p[1], uv[1], col);
  const uint32_t c = Vertex(p[2], uv[2], col), d = Vertex(p[3], uv[3], col);
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void Canvas2D::DrawRect(const Rect& r, const Color& color, const Texture* texture, const Rect& uv) {
  const Vector2 p[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
  const Vector2 t[4] = {{uv.x, uv.y}, {uv.x, uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.y}};
  DrawQuad(p, t, color, texture);
}

void Canvas2D::DrawRotatedRect(const Rect& r, float degrees, const Vector2& pivot, const Color& color,
                               const Texture* texture, const Rect& uv) {
  const Affine2D rot = Affine2D::RotateAbout({r.x + r.width * pivot.x, r.y + r.height * pivot.y}, degrees);
  const Vector2 p[4] = {rot.Apply({r.x, r.y}), rot.Apply({r.x, r.yMax()}), rot.Apply({r.xMax(), r.yMax()}),
                        rot.Apply({r.xMax(), r.y})};
  const Vector2 t[4] = {{uv.x, uv.y}, {uv.x, uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.y}};
  DrawQuad(p, t, color, texture);
}

void Canvas2D::DrawFilledRect(const Rect& r, const FillSettings& f, const Color& color, const Texture* texture,
                              const Rect& uv) {
  const float amount = std::clamp(f.amount, 0.0f, 1.0f);
  if (amount <= 0 || color.a <= 0) return;
  if (f.method == FillMethod::Horizontal || f.method == FillMethod::Vertical) {
    Rect part = r, puv = uv;
    const bool fromEnd = f.origin == 1;
    if (f.method == FillMethod::Horizontal) {
      part.width *= amount, puv.width *= amount;
      // r and uv are still the full rects here: a 100 wide rect at x = 0, filled to 0.25 from the
      // right, gives width 25 at x = 75.
      if (fromEnd) part.x = r.xMax() - part.width, puv.x = uv.xMax() - puv.width;
    } else {
      part.height *= amount, puv.height *= amount;
      if (fromEnd) part.y = r.yMax() - part.height, puv.y = uv.yMax() - puv.height;
    }
    DrawRect(part, color, texture, puv);
    return;
  }
  // Radial fills work in the rect's unit square: a fan from the centre point C over the part of
  // the square's boundary swept from the start angle.
  Vector2 c;
  float start, sweep;
  // Wraps the origin into 0..3, negative ones too: -1 gives 3, where a plain % would index before
  // the arrays.
  const int o = ((f.origin % 4) + 4) % 4;
  if (f.method == FillMethod::Radial360) {
    c = {0.5f, 0.5f};
    const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
    start = starts[o];
    sweep = 2 * kPi;
  } else if (f.method == FillMethod::Radial180) {
    const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    // Angles from the middle of each edge into the square; the sweep starts a quarter turn to one
    // side and covers the half turn inside.
    const float inward[4] = {kPi / 2, 0, -kPi / 2, kPi};
    c = centres[o];
    start = inward[o] + (f.clockwise ? kPi / 2 : -kPi / 2);
    sweep = kPi;
  } else {
    const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    c = corners[o];
    // The quarter turn is centred on the diagonal: from the bottom-left corner that is 45 degrees,
    // so a clockwise fill runs from 90 degrees to 0.
    const float diagonal = std::atan2(0.5f - c.y, 0.5f - c.x);
    start = diagonal + (f.clockwise ? kPi / 4 : -kPi / 4);
    sweep = kPi / 2;
  }
  const float dir = f.clockwise ? -1.0f : 1.0f;
  const float total = sweep * amount;
  // Finds where a ray from c leaves the square: each side it heads for gives a distance and the
  // nearest wins. Components within 1e-6 of zero count as parallel; otherwise the rounding error
  // of sin at 180 degrees from (0.5, 0) would give distance 0 and collapse the point onto c.
  auto boundary = [&](float angle) {
    const Vector2 d(std::cos(angle), std::sin(angle));
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    return c + d * t;
  };
  // Fan points: start, the corners passed on the way (at most 4), end.
  Vector2 pts[6];
  int n = 0;
  pts[n++] = boundary(start);
  struct Corner { float rel; Vector2 p; } passed[4];
  int passedCount = 0;
  const Vector2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Vector2& q : square) {
    // In Radial90 the centre is itself a corner and has no angle.
    if (glm::length(q - c) < 1e-6f) continue;
    // Angle from the start to the corner along the sweep, brought into 0..2 pi. Corners at either
    // end are left out, since boundary() supplies those points. Half a clockwise turn from the
    // bottom passes (0, 0) at pi/4 and (0, 1) at 3 pi/4.
    float rel = dir * (std::atan2(q.y - c.y, q.x - c.x) - start);
    rel = std::fmod(rel, 2 * kPi);
    if (rel < 0) rel += 2 * kPi;
    if (rel > 1e-5f && rel < total - 1e-5f) passed[passedCount++] = {rel, q};
  }
  for (int i = 1; i < passedCount; ++i)  // insertion sort of at most four corners
    for (int j = i; j > 0 && passed[j].rel < passed[j - 1].rel; --j) std::swap(passed[j], passed[j - 1]);
  for (int i = 0; i < passedCount; ++i) pts[n++] = passed[i].p;
  pts[n++] = boundary(start + dir * total);

  Use(texture);
  const uint32_t col = PackColor(color);
  // Position and uv come from the same unit point, so a partial fill uncovers the image instead of
  // squeezing it.
  auto place = [&](const Vector2& u) {
    return Vertex({r.x + u.x * r.width, r.y + u.y * r.height}, {uv.x + u.x * uv.width, uv.y + u.y * uv.height}, col);
  };
  const uint32_t centre = place(c);
  uint32_t prev = place(pts[0]);
  for (int i = 1; i < n; ++i) {
    const uint32_t cur = place(pts[i]);
    Triangle(centre, prev, cur);
    prev = cur;
  }
}

// Draws a 3 by 3 grid of rects. borderScale and shrinking change only the positions; the uvs keep
// using the unscaled border widths.
void Canvas2D::DrawSlicedRect(const Rect& r, const Borders& b, const Color& color, const Texture* texture,
                              float borderScale, bool fillCenter) {
  const float tw = texture ? float(texture->width()) : 1.0f, th = texture ? float(texture->height()) : 1.0f;
  float l = b.left * borderScale, rt = b.right * borderScale, bt = b.bottom * borderScale, tp = b.top * borderScale;
  // Borders larger than the rect shrink in proportion.
  if (l + rt > r.width && l + rt > 0) {
    const float k = r.width / (l + rt);
    l *= k, rt *= k;
  }
  if (bt + tp > r.height && bt + tp > 0) {
    const float k = r.height / (bt + tp);
    bt *= k, tp *= k;
  }
  const float xs[4] = {r.x, r.x + l, r.xMax() - rt, r.xMax()};
  const float ys[4] = {r.y, r.y + bt, r.yMax() - tp, r.yMax()};
  const float us[4] = {0, b.left / tw, 1 - b.right / tw, 1};
  const float vs[4] = {0, b.bottom / th, 1 - b.top / th, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      DrawRect({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, color, texture,
               {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]});
    }
}

void Canvas2D::DrawLine(const Vector2& a, const Vector2& b, float width, const Color& color) {
  Vector2 d = b - a;
  const float len = glm::length(d);
  if (len < 1e-6f) return;
  // Half the width along the normal, so the line is centred on a..b: (0, 0) to (10, 0) with width
  // 2 covers y from -1 to 1. The length test above keeps this division defined.
  const Vector2 n = Vector2(-d.y, d.x) / len * (width * 0.5f);
  const Vector2 p[4] = {a - n, a + n, b + n, b - n};
  const Vector2 t[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  DrawQuad(p, t, color, nullptr);
}

Vector2 Canvas2D::MeasureText(std::string_view text, const TextStyle& style, float maxWidth) {
  const Font& font = style.font ? *style.font : *Font::Default();
  return font.Measure(text, style.size, maxWidth, style.lineSpacing);
}

// Fills placed_ with quads that have no colour and no transform_ yet. It is cleared before the
// checks, so a failed layout leaves no earlier text to emit.
void Canvas2D::LayoutText(const Rect& rect, std::string_view text, const TextStyle& style, bool atBaseline) {
  placed_.clear();
  const Font& font = style.font ? *style.font : *Font::Default();
  if (!font.valid() || style.size <= 0) return;
  const float maxWidth = style.wrap && !atBaseline ? rect.width : 0;
  const float lineHeight = font.LineHeight(style.size) * style.lineSpacing;
  const float ascent = font.Ascent(style.size);
  float baseline;
  if (atBaseline) {
    baseline = rect.y;
  } else {
    float blockHeight = 0;
    // This first pass counts lines, which top alignment does not need. A 40 high block centred in
    // a 100 high rect at y = 0 has its top at 70.
    if (style.verticalAlign != TextVerticalAlign::Top)
      font.ForEachLine(text, style.size, maxWidth, [&](std::string_view, float) { blockHeight += lineHeight; });
    const float top = style.verticalAlign == TextVerticalAlign::Top      ? rect.yMax()
                      : style.verticalAlign == TextVerticalAlign::Middle ? rect.y + (rect.height + blockHeight) * 0.5f
                                                                          : rect.y + blockHeight;
    // Half the leading above the glyphs, as the line box is taller than the ascent.
    baseline = top - ascent - (lineHeight - (ascent - font.Descent(style.size))) * 0.5f;
  }
  GlyphAtlas& atlas = font.Atlas(static_cast<int>(std::lround(style.size)));
  // Atlases exist for whole sizes only, so quads are scaled by the remainder: size 14.4 uses the
  // 14 pixel atlas with k about 1.03.
  const float k = style.size / atlas.pixelSize();
  // Whole units are whole pixels only without a matrix, rotation or scale, so rounding is limited
  // to that case.
  const bool snap = matrix_ < 0 && transform_.x == Vector2(1, 0) && transform_.y == Vector2(0, 1);
  font.ForEachLine(text, style.size, maxWidth, [&](std::string_view line, float width) {
    float x = rect.x;
    if (!atBaseline && style.align == TextAlign::Center) x = rect.x + (rect.width - width) * 0.5f;
    if (!atBaseline && style.align == TextAlign::Right) x = rect.xMax() - width;
    const float y = snap ? std::round(baseline) : baseline;
    char32_t prev = 0;
    for (size_t pos = 0; pos < line.size();) {
      const char32_t cp = DecodeUtf8(line, pos);
      if (prev) x += font.Kerning(prev, cp, style.size);
      prev = cp;
      const Glyph* g = atlas.Find(cp);
      if (g && g->width > 0) {
        // Read after Find, which may have moved the atlas to a larger texture. Glyphs placed
        // earlier keep the texture and uvs they were laid out with.
        const Texture* tex = atlas.texture().get();
        const float tw = float(tex->width()), th = float(tex->height());
        float x0 = x + g->left * k;
        // Only the quad is rounded; x keeps its fraction, so rounding errors do not add up along
        // the line.
        if (snap) x0 = std::round(x0);
        const float y1 = y + g->top * k;
        placed_.push_back({{x0, y1 - g->height * k}, {x0 + g->width * k, y1}, {g->x / tw, g->y / th},
                           {(g->x + g->width) / tw, (g->y + g->height) / th}, tex});
      }
      // Runs for spaces and undrawn glyphs too, so spacing is kept.
      x += font.Advance(cp, style.size);
    }
    baseline -= lineHeight;
  });
}

void Canvas2D::EmitText(const Vector2& offset, const Color& color) {
  if (color.a <= 0) return;
  const uint32_t col = PackColor(color);
  for (const PlacedGlyph& g : placed_) {
    Use(g.texture);
    const Vector2 p0 = g.p0 + offset, p1 = g.p1 + offset;
    const uint32_t a = Vertex(p0, g.uv0, col), b = Vertex({p0.x, p1.y}, {g.uv0.x, g.uv1.y}, col);
    const uint32_t c = Vertex(p1, g.uv1, col), d = Vertex({p1.x, p0.y}, {g.uv1.x, g.uv0.y}, col);
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
}

void Canvas2D::EmitStyled(const TextStyle& style) {
  if (style.shadow) EmitText(style.shadowOffset, style.shadowColor);
  if (style.outline) {
    // 0.7071 is about 1 / sqrt(2), so diagonal copies lie as far out as straight ones: w = 2 gives
    // d = 1.41. Later copies cover earlier ones, hence the face comes last.
    const float w = style.outlineWidth, d = w * 0.7071f;
    const Vector2 offsets[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
    for (const Vector2& o : offsets) EmitText(o, style.outlineColor);
  }
  EmitText({0, 0}, style.color);
}

void Canvas2D::DrawText(const Rect& rect, std::string_view text, const TextStyle& style) {
  // Tested before layout, since EmitText does not look at the clip and layout may rasterise
  // glyphs.
  if (!clipStack_.empty() && (clipStack_.back().width <= 0 || clipStack_.back().height <= 0)) return;
  LayoutText(rect, text, style, false);
  EmitStyled(style);
}

void Canvas2D::DrawTextAt(const Vector2& baseline, std::string_view text, const TextStyle& style) {
  if (!clipStack_.empty() && (clipStack_.back().width <= 0 || clipStack_.back().height <= 0)) return;
  LayoutText({baseline.x, baseline.y, 0, 0}, text, style, true);
  EmitStyled(style);
}

}  // namespace tb
