#pragma once
// The 32 × 32 switches that say which layers collide; symmetric, all colliding by default.
#include "platform/physics/PhysicsTypes.h"

namespace tb {

class LayerMatrix {
 public:
  LayerMatrix();

  // Out-of-range layers are ignored with an error in the log.
  void SetIgnore(int a, int b, bool ignore);
  bool Ignores(int a, int b) const { return !Collides(a, b); }
  bool Collides(int a, int b) const {
    return ValidLayer(a) && ValidLayer(b) && (rows_[a] & LayerBit(b)) != 0;
  }
  // Layers that `layer` collides with (0 for a layer out of range).
  LayerMask CollisionMask(int layer) const { return ValidLayer(layer) ? rows_[layer] : 0; }
  // Layers any of `layers` collides with.
  LayerMask CollisionMaskOf(LayerMask layers) const;
  void Reset();

  static bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

 private:
  LayerMask rows_[kLayerCount];
};

}  // namespace tb
