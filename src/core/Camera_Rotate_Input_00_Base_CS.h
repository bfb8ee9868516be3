#pragma once
// Base of the input variants of the camera pivot (Camera_Rotate_CS): the pivot calls Prepare once when it is created,
// then Get_Input once per frame while the rig's camera is on, before it uses rotationInput. Every variant of the family
// derives from this class; the base itself reads nothing.
#include "platform/object/Component.h"

namespace tb {

class Camera_Rotate_CS;

class Camera_Rotate_Input_00_Base_CS : public Component {
  TB_COMPONENT(Camera_Rotate_Input_00_Base_CS, Component)
 public:
  // control: the Camera_Rotate_CS that owns this variant (any other component is refused with an
  // error). Stores it in cameraRotateScript.
  virtual void Prepare(Component* control);
  virtual void Get_Input() {}

  // Run-time state.
  Ref<Camera_Rotate_CS> cameraRotateScript;  // the control, set by Prepare
};

}  // namespace tb
