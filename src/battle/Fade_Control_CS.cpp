/*
 * Ramps the listener volume and the image opacity in opposite directions from two coroutines that
 * share one generation counter. A fade takes a new number as it begins and compares it after each
 * frame wait, so the fade begun last keeps control and the older one returns without another
 * write.
 */
#include "battle/Fade_Control_CS.h"

#include "platform/audio/AudioListener.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace tb {

TB_DEFINE_COMPONENT(Fade_Control_CS,
                    .routines = {TB_ROUTINE(Fade_Control_CS, Fade_In), TB_ROUTINE(Fade_Control_CS, Fade_Out)})

void Fade_Control_CS::VisitFields(FieldVisitor& v) {
  v.Field("fadeImage", fadeImage);
  v.Field("fadeTime", fadeTime);
}

void Fade_Control_CS::Awake() {
  instance = this;
  if (!fadeImage) fadeImage = GetComponent<Image>();
  if (!fadeImage) log::Warning("{}: Fade_Control_CS has no fade image; only the volume fades", gameObject().path());
}

void Fade_Control_CS::Start() { StartRoutine(Fade_In()); }

void Fade_Control_CS::Apply(float volume, float opacity) {
  AudioListener::SetVolume(volume);
  if (Image* image = fadeImage.get()) {
    Color c = image->color();
    c.a = opacity;
    image->SetColor(c);
  }
}

Routine Fade_Control_CS::Fade_In() {
  const int generation = ++generation_;
  float t = 0;
  // A fadeTime of 0 skips the loop, so nothing is divided by zero and the end state applies at
  // once.
  while (t < fadeTime) {
    Apply(t / fadeTime, 1 - t / fadeTime);
    t += Time::unscaledDeltaTime();
    co_await NextFrame();
    if (generation != generation_) co_return;
  }
  // The last pass stops short of the end, for example at 0.98, so the exact end values are set
  // here.
  Apply(1, 0);
}

Routine Fade_Control_CS::Fade_Out() {
  const int generation = ++generation_;
  float t = 0;
  while (t < fadeTime) {
    Apply(1 - t / fadeTime, t / fadeTime);
    t += Time::unscaledDeltaTime();
    co_await NextFrame();
    if (generation != generation_) co_return;
  }
  Apply(0, 1);
}

}  // namespace tb
