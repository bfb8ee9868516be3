/*
 * Holds one flag, expanded, and pushes it to all sections through Apply; a click and the timer in
 * Update both go through Toggle, so they leave the same state behind.
 */
#include "battle/ScoreTableToggle.h"

#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(ScoreTableToggle, .messages = {TB_MESSAGE(ScoreTableToggle, Toggle)})

void ScoreTableToggle::VisitFields(FieldVisitor& v) {
  v.Field("sections", sections);
  v.Field("expanded", expanded);
  v.Field("foldAfterSeconds", foldAfterSeconds);
}

// Brings the sections in line with the authored flag, whatever their state in the scene.
void ScoreTableToggle::Start() { Apply(); }

void ScoreTableToggle::Update() {
  // A negative delay turns the automatic folding off just as 0 does.
  if (!expanded || foldAfterSeconds <= 0) return;
  expandedFor_ += Time::unscaledDeltaTime();
  if (expandedFor_ >= foldAfterSeconds) Toggle();
}

void ScoreTableToggle::Toggle() {
  expanded = !expanded;
  // Cleared on every toggle, so each unfolding gets the full delay.
  expandedFor_ = 0;
  Apply();
}

void ScoreTableToggle::Apply() {
  for (const Ref<GameObject>& section : sections)
    if (GameObject* go = section.get()) go->SetActive(expanded);
}

}  // namespace tb
