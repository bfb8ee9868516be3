/*
 * Draws a mark's hollow frame as four quads. BuildOutline works out their corners, and DrawShape
 * keeps the result until the rectangle, scale, width or offset changes. Start may first rescale
 * the width to suit the canvas.
 */
#include "layout_editor/bl_MarkUIFrame.h"

#include <algorithm>
#include <cmath>

#include "layout_editor/bl_LayoutCustomizer.h"
#include "platform/render/Canvas2D.h"
#include "platform/ui/Canvas.h"

namespace tb {

TB_DEFINE_COMPONENT(bl_MarkUIFrame)

void bl_MarkUIFrame::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v.Field("width", width);
  v.Field("offset", offset);
  v.Field("adjustWidth", adjustWidth);
}

void bl_MarkUIFrame::Start() {
  if (!adjustWidth) return;
  bl_LayoutCustomizer* editor = bl_LayoutCustomizer::Instance();
  Canvas* editorCanvas = editor ? editor->ParentCanvas() : nullptr;
  Canvas* own = canvas();
  // With the editor's canvas at scale 2 and this one at 1, a width of 3 becomes 6 units, the same
  // 6 pixels on screen.
  if (editorCanvas && own && own != editorCanvas) width *= editorCanvas->scaleFactor() / own->scaleFactor();
}

bl_MarkUIFrame::Outline bl_MarkUIFrame::BuildOutline(const Rect& rect, float pixelScale, float width, float offset) {
  // Snapping divides by the scale, so zero or less is replaced by 1.
  const float scale = pixelScale > 0 ? pixelScale : 1;
  auto snap = [scale](Vector2 p) { return Vector2(std::round(p.x * scale), std::round(p.y * scale)) / scale; };
  const Vector2 centre = rect.center();
  const Vector2 lowerLeft = snap(Vector2(rect.x + offset, rect.y + offset));
  const Vector2 upperRight = 2.0f * centre - lowerLeft;
  // Measured from the snapped corner, so the thickness is a whole number of pixels. From corner 0
  // at scale 1.5, a width of 3 is 4.5 pixels, rounded to 5, or about 3.33 units. The larger step
  // serves all four bars.
  const Vector2 step = snap(lowerLeft + Vector2(width, width)) - lowerLeft;
  const float t = std::max(step.x, step.y);

  const float x0 = lowerLeft.x, y0 = lowerLeft.y, x1 = upperRight.x, y1 = upperRight.y;
  return Outline{
      // bottom
      Vector2(x0, y0), Vector2(x0 + t, y0 + t), Vector2(x1 - t, y0 + t), Vector2(x1, y0),
      // top
      Vector2(x0 + t, y1 - t), Vector2(x0, y1), Vector2(x1, y1), Vector2(x1 - t, y1 - t),
      // left
      Vector2(x0, y0), Vector2(x0, y1), Vector2(x0 + t, y1 - t), Vector2(x0 + t, y0 + t),
      // right
      Vector2(x1 - t, y0 + t), Vector2(x1 - t, y1 - t), Vector2(x1, y1), Vector2(x1, y0),
  };
}

void bl_MarkUIFrame::DrawShape(Canvas2D& canvas, const Rect& rect, float pixelScale, const Color& c) const {
  // Colour is not part of the key because it is passed in at each draw and does not affect the
  // corners.
  const Vector4 key(pixelScale, width, offset, 0);
  if (!(rect == builtFor_) || key != builtKey_) {
    outline_ = BuildOutline(rect, pixelScale, width, offset);
    builtFor_ = rect;
    builtKey_ = key;
  }
  static constexpr Vector2 kUvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int bar = 0; bar < 4; ++bar) {
    const Vector2 corners[4] = {outline_[bar * 4], outline_[bar * 4 + 1], outline_[bar * 4 + 2], outline_[bar * 4 + 3]};
    canvas.DrawQuad(corners, kUvs, c);
  }
}

}  // namespace tb
