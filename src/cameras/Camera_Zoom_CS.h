#pragma once
// Zoom of the rig's main camera by field of view. Each frame while the camera is on, the input
// variant writes zoomInput (a relative change: +0.1 widens the view by 10 per cent); the target
// field of view takes it within Min_FOV..Max_FOV and the camera eases towards it with a smooth
// time of two frame times.
#include "platform/object/Component.h"

namespace tb {

class Camera;
class Camera_Zoom_Input_00_Base_CS;

class Camera_Zoom_CS : public Component {
  TB_COMPONENT(Camera_Zoom_CS, Component)
 public:
  // Per-scene values.
  Ref<Camera> mainCamera;  // default: the camera on this object
  float Min_FOV = 30;      // narrowest field of view, degrees
  float Max_FOV = 80;      // widest field of view, degrees

  // Run-time state.
  float zoomInput = 0;   // relative zoom request of this frame
  float targetFOV = 0;   // degrees; the camera's field of view at start
  float currentFOV = 0;  // degrees; applied to the camera
  Ref<Camera_Zoom_Input_00_Base_CS> inputScript;
  float currentZoomVelocity = 0;  // smooth-damp state, degrees per second

  // Finds mainCamera, takes its field of view, adds and prepares the mobile variant. Without a
  // camera the component logs an error and removes itself.
  void Start() override;
  // Input, then Zoom(), while the camera is on.
  void Update() override;
  void VisitFields(FieldVisitor& v) override;

  void Zoom();
  // "Pause": no input, no zoom while paused.
  void Pause(bool isPaused);
};

}  // namespace tb
