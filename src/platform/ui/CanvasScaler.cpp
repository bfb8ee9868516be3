/*
 * Works out a canvas scale factor from a screen size and the scaler's fields; it stores nothing.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace tb {

TB_DEFINE_COMPONENT(CanvasScaler)

float CanvasScaler::ScaleFactorFor(const Vector2& screen) const {
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  // Sizes are held to at least 1, which avoids division by zero and keeps the logarithms below
  // finite.
  const float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
  const float wr = std::max(1.0f, screen.x) / rw, hr = std::max(1.0f, screen.y) / rh;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(wr, hr);
    case ScreenMatchMode::Shrink: return std::max(wr, hr);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
      // Ratios 2 and 1 with m 0.5 give 2^0.5, about 1.41, where a plain average would give 1.5.
      return std::exp2(std::log2(wr) * (1 - m) + std::log2(hr) * m);
    }
  }
}

void CanvasScaler::VisitFields(FieldVisitor& v) {
  v.Field("uiScaleMode", uiScaleMode);
  v.Field("scaleFactor", scaleFactor);
  v.Field("referenceResolution", referenceResolution);
  v.Field("screenMatchMode", screenMatchMode);
  v.Field("matchWidthOrHeight", matchWidthOrHeight);
}

}  // namespace tb
