/*
 * Copies a usable camera's matrices and settings into a plain UICameraView, and picks the camera
 * for a canvas by its render mode. Both lookups share ViewOfCamera and so agree on what is usable.
 */
#include "platform/ui/UICameras.h"

#include <cmath>

#include "platform/object/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"

namespace tb {

namespace {
bool ViewOfCamera(const Camera* c, UICameraView& out) {
  if (!c || c->isDestroyed() || !c->isActiveAndEnabled()) return false;
  out.view = c->worldToCameraMatrix();
  out.projection = c->projectionMatrix();
  out.viewport = c->pixelRect();
  out.position = c->transform().position();
  out.rotation = c->transform().rotation();
  out.fieldOfView = c->fieldOfView();
  out.depth = c->depth();
  out.orthographic = c->orthographic();
  out.orthographicSize = c->orthographicSize();
  // out is already filled when an empty viewport gives false, so rely on it only after true.
  return out.viewport.width > 0 && out.viewport.height > 0;
}
}  // namespace

float ViewHeightAt(const UICameraView& camera, float distance) {
  if (camera.orthographic) return 2 * camera.orthographicSize;
  // A 60 degree view at 10 m covers 2 * 10 * tan(30) = about 11.5 m.
  return 2 * distance * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
}

bool MainCameraView(UICameraView& out) { return ViewOfCamera(Camera::main(), out); }

bool CameraViewForCanvas(const Canvas& root, UICameraView& out) {
  switch (root.renderMode()) {
    case CanvasRenderMode::Camera: return ViewOfCamera(root.worldCamera(), out);
    // The main camera steps in only when none is assigned; an assigned but disabled one gives
    // false.
    case CanvasRenderMode::World: return root.worldCamera() ? ViewOfCamera(root.worldCamera(), out) : MainCameraView(out);
    case CanvasRenderMode::ScreenOverlay:
    default: return false;
  }
}

}  // namespace tb
