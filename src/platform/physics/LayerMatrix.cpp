/*
 * Keeps one bit mask per layer, where bit b of row a is set while layers a and b collide;
 * SetIgnore writes both rows, so a lookup may start from either layer.
 */
#include "platform/physics/LayerMatrix.h"

#include "platform/log/Log.h"

namespace tb {

LayerMatrix::LayerMatrix() { Reset(); }

void LayerMatrix::Reset() {
  for (LayerMask& row : rows_) row = kAllLayers;
}

void LayerMatrix::SetIgnore(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    log::Error("IgnoreLayerCollision: layers {} and {} must lie in 0..31", a, b);
    return;
  }
  if (ignore) {
    rows_[a] &= ~LayerBit(b);
    rows_[b] &= ~LayerBit(a);
  } else {
    rows_[a] |= LayerBit(b);
    rows_[b] |= LayerBit(a);
  }
}

// Layers 0 and 3 together give rows_[0] | rows_[3]; an empty mask gives 0.
LayerMask LayerMatrix::CollisionMaskOf(LayerMask layers) const {
  LayerMask mask = 0;
  for (int i = 0; i < kLayerCount; ++i)
    if (layers & LayerBit(i)) mask |= rows_[i];
  return mask;
}

}  // namespace tb
