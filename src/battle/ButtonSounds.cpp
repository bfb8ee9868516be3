/*
 * Keeps a click listener on the scene's buttons that plays this object's AudioSource. Update
 * compares the buttons found with those already bound and hooks up the new ones; OnDestroy takes
 * the listeners off again.
 */
#include "battle/ButtonSounds.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/object/World.h"
#include "platform/ui/Button.h"

namespace tb {

TB_DEFINE_COMPONENT(ButtonSounds)

void ButtonSounds::Update() {
  // Dead entries go first; otherwise one button destroyed and another created together would leave
  // the counts equal, and the new one silent.
  std::erase_if(bound_, [](const Bound& b) { return !b.button; });
  const std::vector<Button*> buttons = World::Current().FindObjectsOfType<Button>(true);
  if (buttons.size() == bound_.size()) return;  // no button came or went
  for (Button* button : buttons) {
    if (std::any_of(bound_.begin(), bound_.end(), [button](const Bound& b) { return b.button.get() == button; })) continue;
    const int listener = button->onClick.AddListener([self = Ref<ButtonSounds>(this)] {
      if (!self) return;
      if (AudioSource* source = self->GetComponent<AudioSource>()) source->Play();
    });
    bound_.push_back({Ref<Button>(button), listener});
  }
}

void ButtonSounds::OnDestroy() {
  for (const Bound& b : bound_)
    if (Button* button = b.button.get()) button->onClick.RemoveListener(b.listener);
  bound_.clear();
}

}  // namespace tb
