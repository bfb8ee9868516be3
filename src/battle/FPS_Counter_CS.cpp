/*
 * Counts frames and, after at least half a second of real time, writes their average rate to a
 * Text and starts a new count.
 */
#include "battle/FPS_Counter_CS.h"

#include <fmt/format.h>

#include "battle/FpsCounterOption.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(FPS_Counter_CS)

void FPS_Counter_CS::VisitFields(FieldVisitor& v) { v.Field("thisText", thisText); }

void FPS_Counter_CS::Awake() {
  if (!thisText) thisText = GetComponent<Text>();
  if (!thisText) {
    log::Error("{}: FPS_Counter_CS has no Text to show the frame rate in", gameObject().path());
    Destroy(this);
    return;
  }
  thisText->SetEnabled(FpsCounterOption::Shown());
}

void FPS_Counter_CS::Update() {
  ignoredFrames++;
  deltaTime = Time::realtimeSinceStartup() - previousTime;
  if (deltaTime < 0.5f) return;
  if (Text* text = thisText.get()) {
    // The cast cuts the fraction off: 30 frames in 0.52 s are 57.69 and show as 57.
    text->SetText(fmt::format(fmt::runtime(textFormat), static_cast<int>(float(ignoredFrames) / deltaTime)));
    // Only the Text is disabled, so this component keeps running and can show it again.
    if (const bool shown = FpsCounterOption::Shown(); text->enabled() != shown) text->SetEnabled(shown);
  }
  ignoredFrames = 0;
  previousTime = Time::realtimeSinceStartup();
}

}  // namespace tb
