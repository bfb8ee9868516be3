#pragma once
// Sets the scale factor of the canvas on its object from the screen size, each layout pass.
//
// uiScaleMode 0, constant pixel size: scaleFactor as given.
// uiScaleMode 1, scale with screen size: screenMatchMode 0 blends the width and height ratios
//   of screen to referenceResolution in log space by matchWidthOrHeight (0 width, 1 height);
//   1 expands (the smaller ratio), 2 shrinks (the larger ratio).
#include "platform/math/Types.h"
#include "platform/object/Component.h"

namespace tb {

enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
  TB_COMPONENT(CanvasScaler, Component)
 public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;

  // The scale factor for a screen (or camera viewport) of this many pixels.
  float ScaleFactorFor(const Vector2& screenPixels) const;

  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb
