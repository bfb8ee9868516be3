/*
 * Sends pointer clicks and calls from code through one gate, Press, before onClick runs.
 */
#include "platform/ui/Button.h"

#include "platform/log/Log.h"
#include "platform/object/GameObject.h"

namespace tb {

TB_DEFINE_COMPONENT(Button)

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke(*this, "onClick");
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Awake() {
  Selectable::Awake();
  // Checks the wiring at start-up, so a bad call is logged with its index before anyone presses
  // the button.
  for (size_t i = 0; i < onClick.calls.size(); ++i)
    if (std::string problem = onClick.calls[i].Check(); !problem.empty())
      log::Error("Button on {}, onClick call {}: {}", gameObject().path(), i, problem);
}

void Button::VisitFields(FieldVisitor& v) {
  Selectable::VisitFields(v);
  v.Field("onClick", onClick.calls);
}

}  // namespace tb
