#pragma once
// The full-screen hit warning of the player's tank: an image that flashes at warningAlpha and
// fades to nothing over warningDuration seconds each time the damage control starts Hit_Warning.
// A newer flash restarts the fade; the older one then ends without touching the image. The
// scene's warning image is the last one created (instance).
#include "platform/object/Component.h"

namespace tb {

class Image;

class Warning_Image_CS : public Component {
  TB_COMPONENT(Warning_Image_CS, Component)
 public:
  // Per-scene values.
  Ref<Image> warningImage;      // the image; default: the Image on this object
  float warningDuration = 1;    // seconds of the fade
  float warningAlpha = 0.3f;    // opacity at the start of the fade, 0..1

  // Run-time state.
  int warningID = 0;            // number of the newest running flash; 0 when none runs

  static inline Ref<Warning_Image_CS> instance;

  void VisitFields(FieldVisitor& v) override;
  // Publishes instance.
  void Awake() override;
  // Takes the image on this object when none is set.
  void Start() override;

  // One flash: shown at once, opacity warningAlpha x (1 - elapsed/warningDuration) each frame.
  Routine Hit_Warning();

 private:
  void TakeImage();
};

}  // namespace tb
