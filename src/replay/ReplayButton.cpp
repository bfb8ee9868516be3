#include "replay/ReplayButton.h"

#include "platform/ui/Button.h"
#include "replay/ReplayRequests.h"

namespace tb {

TB_DEFINE_COMPONENT(ReplayButton, .messages = {TB_MESSAGE(ReplayButton, Replay_Last_Battle)})

void ReplayButton::Replay_Last_Battle() {
  // One press is enough: the button stays off until the session ends.
  if (ReplayRequests::RequestLastBattle()) {
    if (Button* button = GetComponent<Button>()) button->SetInteractable(false);
  }
}

}  // namespace tb
