#include "platform/render/Bounds.h"

#include <cmath>

namespace tb {

Bounds Bounds::Transformed(const Matrix4& m) const {
  if (empty()) return {};
  // Arvo: the new half-extents are |M| * old half-extents.
  const Vector3 c = center();
  const Vector3 e = extents();
  const Vector3 nc = Vector3(m * Vector4(c, 1.0f));
  Vector3 ne(0.0f);
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) ne[row] += std::fabs(m[col][row]) * e[col];
  return {nc - ne, nc + ne};
}

}  // namespace tb
