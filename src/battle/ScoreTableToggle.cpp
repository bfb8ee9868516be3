#include "battle/ScoreTableToggle.h"

#include "platform/object/GameObject.h"

namespace tb {

TB_DEFINE_COMPONENT(ScoreTableToggle, .messages = {TB_MESSAGE(ScoreTableToggle, Toggle)})

void ScoreTableToggle::VisitFields(FieldVisitor& v) {
  v.Field("sections", sections);
  v.Field("expanded", expanded);
}

void ScoreTableToggle::Start() { Apply(); }

void ScoreTableToggle::Toggle() {
  expanded = !expanded;
  Apply();
}

void ScoreTableToggle::Apply() {
  for (const Ref<GameObject>& section : sections)
    if (GameObject* go = section.get()) go->SetActive(expanded);
}

}  // namespace tb
