/*
 * Shows a message text and either pins it at its start position or slides it with the Motion
 * coroutine. Show_Message sets text and colours first, then picks one of the two. isWorking and
 * motionGeneration_ together end a running slide when another message arrives.
 */
#include "battle/Message_Motion_CS.h"

#include <cmath>

#include "platform/input/Screen.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(Message_Motion_CS, .routines = {TB_ROUTINE(Message_Motion_CS, Motion)})

void Message_Motion_CS::VisitFields(FieldVisitor& v) { v.Field("motionCurve", motionCurve); }

void Message_Motion_CS::Awake() {
  thisText = GetComponent<Text>();
  textTransform = &transform();
  for (Shadow* effect : gameObject().GetComponents<Shadow>()) {
    // An Outline is also a Shadow, so the query returns both kinds and the cast sorts them. The
    // first of each kind is kept.
    if (auto* outline = dynamic_cast<Outline*>(effect)) {
      if (!outlineScript) outlineScript = outline;
    } else if (!shadowScript) {
      shadowScript = effect;
    }
  }
  if (!thisText) {
    log::Error("{}: Message_Motion_CS needs a Text on its object", gameObject().path());
    Destroy(this);
  }
}

void Message_Motion_CS::Start() {
  if (Text* text = thisText.get()) text->SetEnabled(false);
  initialPos = transform().position();
}

void Message_Motion_CS::Show_Message(const std::string& message, float displayingTime, const Color& color) {
  Text* text = thisText.get();
  if (!text) return;
  text->SetEnabled(true);
  text->SetText(message);
  if (Shadow* s = shadowScript.get()) s->effectColor = color;
  if (Outline* o = outlineScript.get()) o->effectColor = color;
  trace::Emit("message", {{"text", message}});
  // An endless time cannot go through Motion: t / infinity stays 0, which would hold the text at
  // the curve's start for good.
  if (std::isinf(displayingTime) && displayingTime > 0) {
    motionGeneration_++;  // a running slide ends
    isWorking = false;
    transform().SetPosition(initialPos);
    return;
  }
  StartRoutine(Motion(displayingTime));
}

Routine Message_Motion_CS::Motion(float displayingTime) {
  // Taken before the wait below, so a message arriving during that wait outdates this one, which
  // then returns without sliding.
  const int generation = ++motionGeneration_;
  if (isWorking) {
    isWorking = false;
    co_await NextFrame();  // the running slide sees the change and stops
    if (generation != motionGeneration_) co_return;
  }
  isWorking = true;
  float t = 0;
  while (t < displayingTime) {
    // The generation test is needed as well, because a newer slide may already have set isWorking
    // back to true.
    if (!isWorking || generation != motionGeneration_) co_return;
    // Widths in screen pixels: the text's rectangle as drawn.
    float width = 0;
    if (auto* rt = dynamic_cast<RectTransform*>(&transform())) {
      Vector3 corners[4];
      rt->GetWorldCorners(corners);
      width = corners[2].x - corners[0].x;
    }
    const float span = float(Screen::width()) + width;
    const Vector3 p = transform().position();
    // With a 1000 pixel screen and a 200 pixel text, span is 1200: curve value 0 gives x = -100,
    // 0.5 gives 500 and 1 gives 1100.
    transform().SetPosition({span * motionCurve.Evaluate(t / displayingTime) - width * 0.5f, p.y, p.z});
    t += Time::deltaTime();
    co_await NextFrame();
  }
  if (generation != motionGeneration_) co_return;
  if (Text* text = thisText.get()) text->SetEnabled(false);
  isWorking = false;
}

}  // namespace tb
