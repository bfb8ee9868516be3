/*
 * Supplies the offsets at which copies of a graphic are drawn: one for Shadow, four for Outline.
 */
#include "platform/ui/Shadow.h"

namespace tb {

TB_DEFINE_COMPONENT(Shadow)
TB_DEFINE_COMPONENT(Outline)

int Shadow::Offsets(const Vector2& d, Vector2 (&out)[4]) const {
  out[0] = d;
  return 1;
}

int Outline::Offsets(const Vector2& d, Vector2 (&out)[4]) const {
  // Each sign combination once: (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1, 1).
  out[0] = {d.x, d.y};
  out[1] = {d.x, -d.y};
  out[2] = {-d.x, d.y};
  out[3] = {-d.x, -d.y};
  return 4;
}

void Shadow::VisitFields(FieldVisitor& v) {
  v.Field("effectColor", effectColor);
  v.Field("effectDistance", effectDistance);
  v.Field("useGraphicAlpha", useGraphicAlpha);
}

}  // namespace tb
