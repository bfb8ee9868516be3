#pragma once
// A text widget: UTF-8 text (Latin and Cyrillic from DejaVu Sans) laid out in the rectangle.
// fontSize is in canvas units; alignment 0..8 runs upper-left, upper-centre, upper-right,
// middle-left ... lower-right; lines break at '\n' and, with wrap, at the rectangle's width.
// Add a Shadow or Outline on the same object for those effects.
#include <string>

#include "platform/ui/Graphic.h"

namespace tb {

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
  TB_COMPONENT(Text, Graphic)
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool wrap = true;

  // Size of the laid-out text in canvas units (wrapped at the rectangle's width with wrap).
  Vector2 preferredSize() const;

  void DrawShape(Canvas2D& canvas, const Rect& rect, float pixelScale, const Color& c) const override;
  void VisitFields(FieldVisitor& v) override;

 private:
  std::string text_;
};

}  // namespace tb
