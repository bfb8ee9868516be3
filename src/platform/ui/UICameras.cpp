#include "platform/ui/UICameras.h"

#include "platform/ui/Canvas.h"

namespace tb {

bool MainCameraView(UICameraView&) { return false; }

bool CameraViewForCanvas(const Canvas& root, UICameraView& out) {
  if (root.renderMode() == CanvasRenderMode::ScreenOverlay) return false;
  return MainCameraView(out);
}

}  // namespace tb
