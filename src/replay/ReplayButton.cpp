#include "replay/ReplayButton.h"

#include "platform/ui/Button.h"
#include "replay/ReplayRequests.h"

namespace tb {

TB_DEFINE_COMPONENT(ReplayButton, .messages = {TB_MESSAGE(ReplayButton, Replay_Last_Battle)})

void ReplayButton::Replay_Last_Battle() {
  // One press is enough: the button stays off for the rest of the session. The battle that comes
  // back after the replay is a session of its own, with the button on again.
  if (ReplayRequests::RequestLastBattle()) {
    if (Button* button = GetComponent<Button>()) button->SetInteractable(false);
  }
}

}  // namespace tb
