/*
 * Passes the horizontal drag of the zoom button's finger to Camera_Zoom_CS as zoomInput, with the
 * drag's state kept in this component between frames.
 */
#include "cameras/Camera_Zoom_Input_02_Mobile_CS.h"

#include "cameras/Camera_Zoom_CS.h"
#include "core/ButtonAnchoredDrag.h"
#include "core/General_Settings_CS.h"
#include "core/Key_Bindings_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Zoom_Input_02_Mobile_CS)

void Camera_Zoom_Input_02_Mobile_CS::Get_Input() {
  Camera_Zoom_CS* control = cameraZoomScript.get();
  if (!control) return;
  const ButtonDragStep step =
      ButtonAnchoredDrag::Update(Key_Bindings_CS::IsZoomButtonPressing, isZoomButtonDown, fingerID, previousTouchPos);
  // In a step that writes nothing, zoomInput keeps its former value.
  if (step.writesInput()) control->zoomInput = step.Scaled(General_Settings_CS::cameraZoomSensibilityMobile);
}

}  // namespace tb
