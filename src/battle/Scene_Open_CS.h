#pragma once
// The behaviour of a button that leaves the scene: pushing it kills every button of the scene,
// freezes the battle, fades the picture and sound out (when the scene has a Fade_Control_CS)
// and then loads the scene sceneName, or reloads the open scene when sceneName is empty. Bind
// the button's click to the operation "Button_Push".
#include <string>

#include "platform/object/Component.h"

namespace tb {

class Scene_Open_CS : public Component {
  TB_COMPONENT(Scene_Open_CS, Component)
 public:
  // Per-scene value: the scene to load; empty means the scene that is open now.
  std::string sceneName;

  void VisitFields(FieldVisitor& v) override;

  // Disables the Button on this object; hides the target graphic and the first text below every
  // other button of the scene and disables it (no second choice during the transition); starts
  // Open_Scene.
  void Button_Push();
  // Timed routine: time scale 0 and the game controller's allowPause cleared; the fade out and a
  // wait of its fadeTime in real time (when there is a fade); then the asynchronous load is
  // requested and the time scale set back to 1.
  Routine Open_Scene();
};

}  // namespace tb
