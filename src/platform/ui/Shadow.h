#pragma once
// Effects drawn under the graphic on the same object: Shadow one copy moved by effectDistance
// (canvas units; (1, -1) is right and down), Outline four copies moved diagonally. The copies
// take effectColor, its alpha times the graphic's when useGraphicAlpha.
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

class Shadow : public Component {
  TB_COMPONENT(Shadow, Component)
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;

  // The offsets of the copies for a distance in drawing units; returns how many.
  virtual int Offsets(const Vector2& distance, Vector2 (&out)[4]) const;
  void VisitFields(FieldVisitor& v) override;
};

class Outline : public Shadow {
  TB_COMPONENT(Outline, Shadow)
 public:
  int Offsets(const Vector2& distance, Vector2 (&out)[4]) const override;
};

}  // namespace tb
