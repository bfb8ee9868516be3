/*
 * Opens a bonus scene in exchange for a ticket kept through Utility. Start attaches the press
 * handler and sets the faded or full look once; LoadScene asks for the ticket again at every
 * press, so it does not depend on that look. The ticket is given up only after the scene manager
 * and the scene index have been checked.
 */
#include "economy/DayliReward_SceneLoader.h"

#include "economy/EconomyText.h"
#include "economy/Utility.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/scenes/SceneManager.h"
#include "platform/ui/CanvasGroup.h"

namespace tb {

TB_DEFINE_COMPONENT(DayliReward_SceneLoader, .messages = {TB_MESSAGE(DayliReward_SceneLoader, LoadScene)})

void DayliReward_SceneLoader::VisitFields(FieldVisitor& v) {
  v.Field("BuildIndexScene", BuildIndexScene);
  v.Field("noteText", noteText);
}

void DayliReward_SceneLoader::ShowTicket(bool held) {
  CanvasGroup* group = GetComponent<CanvasGroup>();
  // The object need not carry a CanvasGroup: one is added when it is missing.
  if (!group) group = gameObject().AddComponent<CanvasGroup>();
  group->alpha = held ? 1 : kFadedAlpha;
}

void DayliReward_SceneLoader::Start() {
  button = GetComponent<Button>();
  if (Button* b = button.get())
    clickListener_ = b->onClick.AddListener([self = Ref<DayliReward_SceneLoader>(this)] {
      if (self) self->LoadScene();
    });
  ShowTicket(Utility::GetUnlockScene(BuildIndexScene));
}

void DayliReward_SceneLoader::OnDestroy() {
  if (Button* b = button.get(); b && clickListener_) b->onClick.RemoveListener(clickListener_);
}

void DayliReward_SceneLoader::LoadScene() {
  const bool ticket = Utility::GetUnlockScene(BuildIndexScene);
  log::Info("{}", ticket ? "True" : "False");
  if (!ticket) {
    if (Text* note = noteText.get()) {
      note->SetText(EconomyText("menu.bonus_no_ticket", "No ticket: claim day 4 or 7"));
      note->SetColor(Color::White());
    }
    return;
  }
  SceneManager* scenes = SceneManager::Instance();
  if (!scenes) {
    log::Error("DayliReward_SceneLoader on {}: no scene manager; the ticket is kept", gameObject().path());
    return;
  }
  if (scenes->NameAt(BuildIndexScene).empty()) {
    log::Error("DayliReward_SceneLoader on {}: BuildIndexScene {} is not in the scene index; the ticket is kept",
               gameObject().path(), BuildIndexScene);
    return;
  }
  // Reached only past the checks above, so a press that cannot load keeps the ticket for another
  // try. Removing it before the load makes one ticket good for one visit.
  Utility::SetLockScene(BuildIndexScene);
  trace::Emit("purchase", {{"kind", std::string("ticket")}, {"scene", BuildIndexScene}});
  scenes->LoadScene(BuildIndexScene);
}

}  // namespace tb
