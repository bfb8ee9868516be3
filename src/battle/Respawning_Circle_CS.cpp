/*
 * Runs the countdown as a routine that resumes once per frame: Respawn switches the widgets on
 * through Show, updates fill and text from the elapsed game time, and switches them off at the
 * end. A generation number lets a newer countdown take over the same widgets.
 */
#include "battle/Respawning_Circle_CS.h"

#include <cmath>
#include <string>

#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(Respawning_Circle_CS, .routines = {TB_ROUTINE(Respawning_Circle_CS, Respawn)})

void Respawning_Circle_CS::VisitFields(FieldVisitor& v) {
  v.Field("timerCircleImage", timerCircleImage);
  v.Field("secondsText", secondsText);
}

void Respawning_Circle_CS::Awake() {
  instance = this;
  thisTransform = &transform();
  thisImage = GetComponent<Image>();
}

void Respawning_Circle_CS::Start() { Show(false); }

void Respawning_Circle_CS::Show(bool show) {
  if (Image* image = timerCircleImage.get()) image->SetEnabled(show);
  if (Image* image = thisImage.get()) image->SetEnabled(show);
  if (Text* text = secondsText.get()) text->gameObject().SetActive(show);
}

Routine Respawning_Circle_CS::Respawn(float time) {
  // Raising the shared number makes any countdown already waiting see a mismatch when it resumes.
  const int generation = ++generation_;
  Show(true);
  float count = 0;
  while (count <= time) {
    // A time of 0 still passes through the loop once; it shows a full circle instead of dividing
    // by zero.
    if (Image* circle = timerCircleImage.get()) circle->SetFillAmount(time > 0 ? count / time : 1);
    // With time 5 and 0.2 s elapsed, 4.8 is rounded up to "5".
    if (Text* text = secondsText.get()) text->SetText(std::to_string(int(std::ceil(std::max(time - count, 0.0f)))));
    count += Time::deltaTime();
    co_await NextFrame();
    // Returns without Show(false), which would hide the widgets the newer countdown is using.
    if (generation != generation_) co_return;
  }
  Show(false);
}

}  // namespace tb
