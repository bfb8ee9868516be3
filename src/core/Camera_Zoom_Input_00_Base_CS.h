#pragma once
// Base of the input variants of the camera zoom (Camera_Zoom_CS): the zoom calls Prepare once from its start step, then
// Get_Input once per frame while the rig's camera is on, before it uses zoomInput. Every variant of the family derives
// from this class; the base itself reads nothing.
#include "platform/object/Component.h"

namespace tb {

class Camera_Zoom_CS;

class Camera_Zoom_Input_00_Base_CS : public Component {
  TB_COMPONENT(Camera_Zoom_Input_00_Base_CS, Component)
 public:
  // control: the Camera_Zoom_CS that owns this variant (any other component is refused with an
  // error). Stores it in cameraZoomScript.
  virtual void Prepare(Component* control);
  virtual void Get_Input() {}

  // Run-time state.
  Ref<Camera_Zoom_CS> cameraZoomScript;  // the control, set by Prepare
};

}  // namespace tb
