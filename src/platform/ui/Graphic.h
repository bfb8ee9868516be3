#pragma once
// Base of the drawn widgets (Image, Text). A graphic fills its RectTransform's rectangle; it is
// drawn with color x tint x the alpha of the canvas groups above it. The tint is what colour
// transitions change (a button's colour block fades it), so the scene's colour stays as set.
// raycastTarget makes the graphic catch pointers over its rectangle.
#include "platform/math/Types.h"
#include "platform/object/Component.h"
#include "platform/render/CameraMath.h"

namespace tb {

class Canvas;
class Canvas2D;
class RectTransform;

// How the UI system hands a graphic to the drawing: the canvas's transform is set up so that
// `rect` (the graphic's rectangle in drawing units, pixelScale per canvas unit) lands on the
// screen; alpha is the canvas groups' product.
struct GraphicDrawArgs {
  Rect rect;
  float pixelScale = 1;
  float alpha = 1;
};

class Graphic : public Component {
  TB_COMPONENT(Graphic, Component)
 public:
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  const Color& tint() const { return tint_; }
  // Fades the tint to target over duration seconds (scaled time unless ignoreTimeScale); 0 sets
  // it at once. Without useAlpha the tint's alpha stays. A new fade replaces a running one.
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  bool fading() const { return fade_.active; }

  RectTransform* rectTransform() const;
  // The nearest canvas above (or on) this object.
  Canvas* canvas() const;

  // Records the graphic and its Shadow / Outline effects.
  void Draw(Canvas2D& canvas, const GraphicDrawArgs& args) const;
  // Draws the shape itself, moved by offset (drawing units), in colour c.
  virtual void DrawShape(Canvas2D& canvas, const Rect& rect, float pixelScale, const Color& c) const = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnDestroy() override;

  // Advances every running fade (the UI system calls it once per frame).
  static void StepFades(float deltaSeconds, float unscaledDeltaSeconds);

 protected:
  Color color_ = Color::White();
  bool raycastTarget_ = true;

 private:
  struct Fade {
    Color from, to;
    float duration = 0, elapsed = 0;
    bool ignoreTimeScale = true;
    bool active = false;
  };
  bool Step(float dt, float unscaledDt);

  Color tint_ = Color::White();
  Fade fade_;
  bool listed_ = false;  // in the list of running fades
};

}  // namespace tb
