#include "damage/Warning_Image_CS.h"

#include "platform/math/MathUtil.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace tb {

TB_DEFINE_COMPONENT(Warning_Image_CS, .routines = {TB_ROUTINE(Warning_Image_CS, Hit_Warning)})

void Warning_Image_CS::VisitFields(FieldVisitor& v) {
  v.Field("warningImage", warningImage);
  v.Field("warningDuration", warningDuration);
  v.Field("warningAlpha", warningAlpha);
}

void Warning_Image_CS::Awake() { instance = this; }

void Warning_Image_CS::TakeImage() {
  if (!warningImage) warningImage = GetComponent<Image>();
}

void Warning_Image_CS::Start() { TakeImage(); }

Routine Warning_Image_CS::Hit_Warning() {
  TakeImage();
  Image* image = warningImage.get();
  if (!image) co_return;
  image->SetEnabled(true);
  const int id = ++warningID;
  const Color base = image->color();
  float clock = 0;
  while (true) {
    // An older flash leaves the image to the newer one before it looks at its own clock, so
    // its end never hides a flash that is still running.
    if (id != warningID) co_return;
    Image* img = warningImage.get();
    if (!img) co_return;
    if (clock >= warningDuration) {
      warningID = 0;
      img->SetEnabled(false);
      co_return;
    }
    Color c = base;
    c.a = warningAlpha * Clamp01(1 - clock / warningDuration);
    img->SetColor(c);
    clock += Time::deltaTime();
    co_await NextFrame{};
  }
}

}  // namespace tb
