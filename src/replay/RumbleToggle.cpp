/*
 * Flips the stored rumble option, then reads it back for the label, so the text follows what
 * GamepadRumble reports. Start runs the same refresh to give the label its first text.
 */
#include "replay/RumbleToggle.h"

#include "localization/Language.h"
#include "platform/ui/Text.h"
#include "replay/GamepadRumble.h"

namespace tb {

TB_DEFINE_COMPONENT(RumbleToggle, .messages = {TB_MESSAGE(RumbleToggle, Toggle_Rumble)})

void RumbleToggle::VisitFields(FieldVisitor& v) { v.Field("stateText", stateText); }

void RumbleToggle::Start() { Refresh(); }

void RumbleToggle::Toggle_Rumble() {
  GamepadRumble::SetEnabled(!GamepadRumble::enabled());
  Refresh();
}

void RumbleToggle::Refresh() {
  Text* text = stateText.get();
  if (!text) return;
  const bool on = GamepadRumble::enabled();
  // The English word is used when the lookup yields nothing.
  text->SetText(Language::LoadJson(on ? "options.on" : "options.off").value_or(on ? "On" : "Off"));
}

}  // namespace tb
