/*
 * Turns the widget's fields into a TextStyle for Canvas2D, at scale 1 for measuring and at the
 * given pixel scale for drawing, so both share the same layout settings.
 */
#include "platform/ui/Text.h"

#include "platform/render/Canvas2D.h"
#include "platform/ui/RectTransform.h"

namespace tb {

TB_DEFINE_COMPONENT(Text)

namespace {
TextStyle StyleOf(const Text& t, float pixelScale, const Color& c) {
  TextStyle s;
  s.size = float(t.fontSize) * pixelScale;
  s.color = c;
  const int a = int(t.alignment);
  // The nine anchors form rows of three: 5 gives column 2 and row 1, so right and middle.
  const int column = a % 3, row = a / 3;
  s.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
  s.verticalAlign = row == 0 ? TextVerticalAlign::Top : row == 1 ? TextVerticalAlign::Middle : TextVerticalAlign::Bottom;
  s.wrap = t.wrap;
  s.lineSpacing = t.lineSpacing;
  return s;
}
}  // namespace

Vector2 Text::preferredSize() const {
  const RectTransform* rt = rectTransform();
  // The rectangle's width counts only with wrap on; otherwise 0 is passed.
  const float width = wrap && rt ? rt->size().x : 0;
  return Canvas2D::MeasureText(text_, StyleOf(*this, 1, color_), width);
}

void Text::DrawShape(Canvas2D& canvas, const Rect& rect, float pixelScale, const Color& c) const {
  if (text_.empty() || fontSize <= 0) return;
  canvas.DrawText(rect, text_, StyleOf(*this, pixelScale, c));
}

void Text::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v.Field("text", text_);
  v.Field("fontSize", fontSize);
  v.Field("alignment", alignment);
  v.Field("lineSpacing", lineSpacing);
  v.Field("wrap", wrap);
}

}  // namespace tb
