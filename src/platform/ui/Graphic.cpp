/*
 * Draws a widget's shape over its effects and runs the fades of its tint. CrossFadeColor either
 * sets the tint at once or starts a fade and puts the graphic in a shared list. StepFades walks
 * that list each frame and drops graphics whose fade has ended. Draw only reads the resulting
 * tint.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/render/Canvas2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ClassCast.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"

namespace tb {

TB_DEFINE_COMPONENT(Graphic)

namespace {
// Graphics with a running fade, stepped once per frame.
std::vector<Ref<Graphic>>& Fading() {
  static std::vector<Ref<Graphic>> list;
  return list;
}
Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
  Color to = target;
  if (!useAlpha) to.a = tint_.a;
  // A zero duration must end here, since Step divides by it. Clearing active also cancels a fade
  // already running.
  if (duration <= 0 || to == tint_) {
    tint_ = to;
    fade_.active = false;
    return;
  }
  // Starts from the current tint, so replacing a fade midway causes no jump.
  fade_ = Fade{tint_, to, duration, 0, ignoreTimeScale, true};
  // A graphic listed twice would be stepped twice per frame and fade at double speed.
  if (!listed_) {
    listed_ = true;
    Fading().push_back(this);
  }
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color to = tint_;
  to.a = alpha;
  CrossFadeColor(to, duration, ignoreTimeScale, true);
}

bool Graphic::Step(float dt, float unscaledDt) {
  if (!fade_.active) return false;
  fade_.elapsed += fade_.ignoreTimeScale ? unscaledDt : dt;
  const float t = std::clamp(fade_.elapsed / fade_.duration, 0.0f, 1.0f);
  // The end colour is assigned exactly, without rounding left over from the interpolation. With
  // duration 0.5 and elapsed 0.25, t is 0.5.
  tint_ = t >= 1 ? fade_.to : Lerp(fade_.from, fade_.to, t);
  if (t >= 1) fade_.active = false;
  return fade_.active;
}

void Graphic::StepFades(float dt, float unscaledDt) {
  auto& list = Fading();
  std::erase_if(list, [&](const Ref<Graphic>& g) {
    // An empty reference must be dropped before Step is called through it.
    if (!g) return true;
    if (g->Step(dt, unscaledDt)) return false;
    // Cleared together with the removal, so the next fade can list the graphic again.
    g->listed_ = false;
    return true;
  });
}

void Graphic::OnDestroy() { fade_.active = false; }

RectTransform* Graphic::rectTransform() const { return ClassCast<RectTransform>(&transform()); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

void Graphic::Draw(Canvas2D& canvas, const GraphicDrawArgs& args) const {
  Color c = color_ * tint_;
  c.a *= args.alpha;
  if (c.a <= 0) return;
  // Effects first, so the shape lies on top of them.
  for (const auto& comp : gameObject().components()) {
    auto* effect = ClassCast<Shadow>(comp.get());
    if (!effect || !effect->enabled()) continue;
    Color ec = effect->effectColor;
    // c.a already holds colour, tint and group alpha, so a 0.5 shadow on a half-transparent
    // graphic is drawn at 0.25.
    if (effect->useGraphicAlpha) ec.a *= c.a;
    const Vector2 d = effect->effectDistance * args.pixelScale;
    Vector2 offsets[4];
    const int n = effect->Offsets(d, offsets);
    for (int i = 0; i < n; ++i) {
      Rect r = args.rect;
      r.x += offsets[i].x;
      r.y += offsets[i].y;
      DrawShape(canvas, r, args.pixelScale, ec);
    }
  }
  DrawShape(canvas, args.rect, args.pixelScale, c);
}

void Graphic::VisitFields(FieldVisitor& v) {
  v.Field("color", color_);
  v.Field("raycastTarget", raycastTarget_);
}

}  // namespace tb
