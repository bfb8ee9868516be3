#pragma once
// Gives the buttons of a scene a sound: when it starts, every button of the scene (inactive ones
// too) clicks through the AudioSource on this object (the sound-effect group) when pressed.
// Buttons created later (calendar tiles, say) are picked up on the next frame they exist.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class AudioSource;
class Button;

class ButtonSounds : public Component {
  TB_COMPONENT(ButtonSounds, Component)
 public:
  void Update() override;
  void OnDestroy() override;

 private:
  struct Bound {
    Ref<Button> button;
    int listener = 0;
  };
  std::vector<Bound> bound_;
};

}  // namespace tb
