#pragma once
// The cameras the user interface is seen through: a camera canvas's own camera, the main
// camera for world canvases, 3D text and particles.
#include "platform/math/Types.h"
#include "platform/render/CameraMath.h"

namespace tb {

class Canvas;

struct UICameraView {
  Matrix4 view{1.0f};
  Matrix4 projection{1.0f};
  Rect viewport;               // pixels on the screen
  Vector3 position{0.0f};
  Quaternion rotation{1, 0, 0, 0};
  float fieldOfView = 60;      // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in metres
  float depth = 0;             // the camera's drawing order
};

// The height in metres the view covers at a distance in front of the camera.
float ViewHeightAt(const UICameraView& camera, float distance);

// The main camera's view on the current screen; false when there is none.
bool MainCameraView(UICameraView& out);
// The camera a root canvas is drawn through: its worldCamera (camera mode) or the main camera
// (world mode); false for overlay canvases and when there is no such camera.
bool CameraViewForCanvas(const Canvas& root, UICameraView& out);

}  // namespace tb
