#pragma once
// The scene's fade: a full-screen image whose opacity covers the picture, and the overall
// listener volume, faded together. The scene opens covered and silent and fades in when this
// component starts; Scene_Open_CS starts the fade out before the scene is left. Both fades run
// in real time, so they go on at normal speed while the game is paused (time scale 0).
// Scene singleton: the last one created is `instance`.
#include "platform/object/Component.h"

namespace tb {

class Image;

class Fade_Control_CS : public Component {
  TB_COMPONENT(Fade_Control_CS, Component)
 public:
  // Per-scene values.
  Ref<Image> fadeImage;  // the covering image; the Image on this object when left empty
  float fadeTime = 1.0f;  // length of each fade, seconds of real time

  static inline Ref<Fade_Control_CS> instance;

  void Awake() override;
  // Starts Fade_In.
  void Start() override;
  void VisitFields(FieldVisitor& v) override;

  // Timed routines (also started by name). Each frame while the elapsed real time t is below
  // fadeTime: Fade_In sets volume t / fadeTime and opacity 1 - t / fadeTime, and ends at volume 1
  // and opacity 0; Fade_Out sets volume 1 - t / fadeTime and opacity t / fadeTime, and ends at
  // volume 0 and opacity 1 (the scene is left covered and silent). The image's colour is kept.
  // A fade started later ends an earlier one that is still running.
  Routine Fade_In();
  Routine Fade_Out();

 private:
  void Apply(float volume, float opacity);
  int generation_ = 0;
};

}  // namespace tb
