#pragma once
// Where widgets are on the screen: screen pixels (y up) to and from a widget's own space,
// whatever its canvas's render mode (overlay: world space is screen pixels; camera and world
// canvases: through their camera).
#include "platform/math/Types.h"
#include "platform/render/CameraMath.h"

namespace tb {

class Canvas;
class RectTransform;

// The projection a canvas is seen through. Overlay canvases (and camera canvases without a
// camera) map world x, y to screen pixels directly.
struct CanvasView {
  bool overlay = true;
  Matrix4 view{1.0f};
  Matrix4 projection{1.0f};
  Rect viewport;  // pixels
};
CanvasView ViewOf(const Canvas* rootCanvas);

// As ScreenPointToLocalPoint below, with the view of the widget's root canvas given.
bool ScreenPointToLocalPoint(const RectTransform& rt, const CanvasView& view, const Vector2& screen, Vector2& outLocal);
// The point of the widget's plane under a screen point, in the widget's own space (the space
// of rect()). False when the plane cannot be hit there (seen edge-on or behind the camera).
bool ScreenPointToLocalPoint(const RectTransform& rt, const Vector2& screen, Vector2& outLocal);
// The widget's corners on the screen (bottom-left, top-left, top-right, bottom-right); false
// when a corner lies behind the camera.
bool ScreenCornersOf(const RectTransform& rt, Vector2 (&out)[4]);
// The screen point of the centre of the widget's rectangle.
Vector2 ScreenCenterOf(const RectTransform& rt);

}  // namespace tb
