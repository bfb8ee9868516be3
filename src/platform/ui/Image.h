#pragma once
// A picture widget: a sprite (by name, see Sprites.h; none = plain colour) stretched over the
// rectangle, drawn whole (imageType 0), sliced with fixed borders (1), or partly (3) as progress
// bars and reload rings do:
//   fillMethod 0 horizontal (origin 0 left, 1 right), 1 vertical (0 bottom, 1 top),
//   2 radial 90 (corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right),
//   3 radial 180 (edge 0 bottom, 1 left, 2 top, 3 right),
//   4 radial 360 (start 0 bottom, 1 right, 2 top, 3 left), sweeping clockwise or not;
//   fillAmount 0..1 of the area shows.
#include <string>

#include "platform/ui/Graphic.h"

namespace tb {

struct Sprite;

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class ImageFillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
  TB_COMPONENT(Image, Graphic)
 public:
  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string name);
  ImageType type = ImageType::Simple;
  ImageFillMethod fillMethod = ImageFillMethod::Radial360;
  bool fillClockwise = true;
  int fillOrigin = 0;
  bool preserveAspect = false;
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);

  // The sprite's entry, or null (unknown names are logged once).
  const Sprite* resolvedSprite() const;

  void DrawShape(Canvas2D& canvas, const Rect& rect, float pixelScale, const Color& c) const override;
  void VisitFields(FieldVisitor& v) override;

 private:
  std::string sprite_;
  float fillAmount_ = 1;
  mutable const Sprite* cached_ = nullptr;
  mutable unsigned cachedVersion_ = 0;
  mutable bool reported_ = false;
};

}  // namespace tb
