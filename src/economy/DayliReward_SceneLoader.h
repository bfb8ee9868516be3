#pragma once
// The bonus-scene button: opens the scene of BuildIndexScene only while a ticket for it is held,
// and uses the ticket up. Without a ticket the button looks faded, and a press opens nothing but
// answers on noteText (optional) how a ticket is won (menu.bonus_no_ticket).
#include "platform/object/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tb {

class DayliReward_SceneLoader : public Component {
  TB_COMPONENT(DayliReward_SceneLoader, Component)
 public:
  // Per-scene value.
  int BuildIndexScene = 1;
  Ref<Text> noteText;
  static constexpr float kFadedAlpha = 0.6f;
  // Run-time state: the button on the same object.
  Ref<Button> button;

  void Start() override;
  void OnDestroy() override;
  void VisitFields(FieldVisitor& v) override;

  // The press: logs whether a ticket is held; with one, removes it and loads the scene.
  void LoadScene();

 private:
  void ShowTicket(bool held);
  int clickListener_ = 0;
};

}  // namespace tb
