#pragma once
// Draws a mark's outline: a hollow rectangle of four mitred bars (bottom, top, left, right; four
// vertices and two triangles each, 16 vertices in all) in the widget's colour. The outer edge is
// the widget's rectangle moved inwards by offset; its lower-left corner is snapped to a whole
// screen pixel and mirrored about the centre for the other corners, so the outline stays
// symmetric; the bars are `width` (canvas units, snapped to pixels) thick.
#include <array>

#include "platform/ui/Graphic.h"

namespace tb {

class bl_MarkUIFrame : public Graphic {
  TB_COMPONENT(bl_MarkUIFrame, Graphic)
 public:
  static constexpr int kVertexCount = 16;
  // Per bar, in the order bottom, top, left, right: its four corners as a quad is drawn
  // (bottom-left, top-left, top-right, bottom-right of the bar's trapezoid).
  using Outline = std::array<Vector2, kVertexCount>;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;

  // Per-scene values.
  float width = 3;
  float offset = 0;
  // Keep the line as thick on screen when this frame's canvas scales differently from the
  // editor's.
  bool adjustWidth = true;

  // The outline of rect (drawing units, pixelScale screen pixels per unit).
  static Outline BuildOutline(const Rect& rect, float pixelScale, float width, float offset);

  void DrawShape(Canvas2D& canvas, const Rect& rect, float pixelScale, const Color& c) const override;

 private:
  // Rebuilt whenever the rectangle (or the scale, width or offset) changes.
  mutable Outline outline_{};
  mutable Rect builtFor_{};
  mutable Vector4 builtKey_{0, 0, 0, 0};
};

}  // namespace tb
