/*
 * Quits the application when the button on the same object is pressed; Start attaches the handler
 * and OnDestroy removes it, using 0 to mean that none was attached.
 */
#include "economy/ExitScript.h"

#include "platform/object/World.h"

namespace tb {

TB_DEFINE_COMPONENT(ExitScript, .messages = {TB_MESSAGE(ExitScript, Exit)})

void ExitScript::Start() {
  button_ = GetComponent<Button>();
  if (Button* b = button_.get())
    clickListener_ = b->onClick.AddListener([self = Ref<ExitScript>(this)] {
      if (self) self->Exit();
    });
}

void ExitScript::OnDestroy() {
  if (Button* b = button_.get(); b && clickListener_) b->onClick.RemoveListener(clickListener_);
}

void ExitScript::Exit() { World::Current().Quit(); }

}  // namespace tb
