#pragma once
// The result screen's "Replay last battle" button: bind its click to "Replay_Last_Battle". The
// program then ends the session after the frame, plays the battle's replay from its start in the
// same window and brings this result screen back.
#include "platform/object/Component.h"

namespace tb {

class ReplayButton : public Component {
  TB_COMPONENT(ReplayButton, Component)
 public:
  void Replay_Last_Battle();
};

}  // namespace tb
