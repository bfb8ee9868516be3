/*
 * Draws a sprite or a plain colour into a rectangle, whole, sliced or partly filled. The sprite is
 * looked up by name on first need and cached until the sprite table's version changes. DrawShape
 * gets it through resolvedSprite, then fits the aspect, then picks the drawing call by type.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/object/GameObject.h"
#include "platform/render/Canvas2D.h"
#include "platform/ui/Sprites.h"

namespace tb {

TB_DEFINE_COMPONENT(Image)

void Image::SetSprite(std::string name) {
  // Setting the same name again keeps the cache and the reported flag, so the warning isn't logged
  // a second time.
  if (name == sprite_) return;
  sprite_ = std::move(name);
  cachedVersion_ = 0;
  reported_ = false;
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

const Sprite* Image::resolvedSprite() const {
  if (sprite_.empty()) return nullptr;
  // The cached pointer is used only while the version matches; a miss is cached in the same way,
  // so unknown names aren't searched for on every draw.
  if (cachedVersion_ != Sprites::version()) {
    cached_ = Sprites::Find(sprite_);
    cachedVersion_ = Sprites::version();
    if (!cached_ && !reported_) {
      reported_ = true;
      log::Warning("Image on {}: no sprite or texture is named \"{}\"; drawn in plain colour", gameObject().path(),
                   sprite_);
    }
  }
  return cached_;
}

void Image::DrawShape(Canvas2D& canvas, const Rect& rect, float pixelScale, const Color& c) const {
  const Sprite* s = resolvedSprite();
  const Texture* tex = s ? s->texture.get() : nullptr;
  const Rect uv = s ? s->uv : Rect{0, 0, 1, 1};
  Rect r = rect;
  if (preserveAspect && tex && r.width > 0 && r.height > 0) {
    // Uses the sprite's part of the texture, not the whole: half the width of a 256x128 texture
    // gives aspect 1. A 200x100 rectangle then shrinks to 100x100, moved right by 50.
    const float aspect = (uv.width * float(tex->width())) / std::max(1e-6f, uv.height * float(tex->height()));
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  switch (type) {
    case ImageType::Sliced:
      // Without a texture or any border there is nothing to slice, so the plain rectangle below is
      // drawn.
      if (tex && (s->borders.left > 0 || s->borders.right > 0 || s->borders.top > 0 || s->borders.bottom > 0)) {
        canvas.DrawSlicedRect(r, s->borders, c, tex, pixelScale);
        return;
      }
      canvas.DrawRect(r, c, tex, uv);
      return;
    case ImageType::Filled: {
      FillSettings fill;
      fill.method = FillMethod(int(fillMethod));
      fill.amount = fillAmount_;
      fill.origin = fillOrigin;
      fill.clockwise = fillClockwise;
      canvas.DrawFilledRect(r, fill, c, tex, uv);
      return;
    }
    case ImageType::Simple:
    case ImageType::Tiled:
    default: canvas.DrawRect(r, c, tex, uv); return;
  }
}

void Image::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  // The field is visited through a copy, so that SetSprite sees a change and resets the cache.
  std::string name = sprite_;
  v.Field("sprite", name);
  SetSprite(std::move(name));
  v.Field("imageType", type);
  v.Field("fillMethod", fillMethod);
  v.Field("fillAmount", fillAmount_);
  v.Field("fillOrigin", fillOrigin);
  v.Field("fillClockwise", fillClockwise);
  v.Field("preserveAspect", preserveAspect);
  // The visitor writes the member directly, past the clamp in SetFillAmount.
  fillAmount_ = std::clamp(fillAmount_, 0.0f, 1.0f);
}

}  // namespace tb
