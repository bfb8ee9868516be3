#pragma once
// The options' rumble switch: bind a button's click to "Toggle_Rumble"; stateText (may be absent)
// shows "On" or "Off" in the chosen language (keys "options.on", "options.off"). The option
// itself is GamepadRumble's key "rumble" in the key-value store.
#include "platform/object/Component.h"

namespace tb {

class Text;

class RumbleToggle : public Component {
  TB_COMPONENT(RumbleToggle, Component)
 public:
  // Per-scene value.
  Ref<Text> stateText;

  void VisitFields(FieldVisitor& v) override;
  void Start() override;

  // Turns the option over and shows its new state.
  void Toggle_Rumble();
  void Refresh();
};

}  // namespace tb
