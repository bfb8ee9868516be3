#pragma once
// The root of a user-interface tree. The UI system lays out every root canvas each frame, draws
// them after the 3D cameras, and sends them pointer events.
//
// renderMode 0, screen overlay: the canvas covers the screen; its units are pixels divided by
//   the scale factor, and world space below it is screen pixels (y up), drawn over everything.
// renderMode 1, camera: the canvas fills the view of worldCamera at planeDistance metres in front
//   of it, and is drawn through that camera (without one it is drawn as an overlay).
// renderMode 2, world: the canvas is a rectangle in the 3D world, drawn through the main camera.
//
// Root canvases are drawn in this order (later ones on top, and hit first): world canvases,
// camera canvases by camera depth, then sortingOrder, then the farther plane first, overlay
// canvases by sortingOrder; equal ones in the order they were enabled. Inside a canvas the tree
// order holds (later siblings on top). A canvas below another canvas is part of that one's tree;
// disabling it hides its subtree.
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Camera;

enum class CanvasRenderMode { ScreenOverlay = 0, Camera = 1, World = 2 };

class Canvas : public Component {
  TB_COMPONENT(Canvas, Component)
 public:
  CanvasRenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(CanvasRenderMode mode) { renderMode_ = mode; }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // Canvas units to screen pixels; set by a CanvasScaler on the same object when there is one.
  // Nested canvases report their root's.
  float scaleFactor() const;
  void SetScaleFactor(float factor);
  float planeDistance() const { return planeDistance_; }
  void SetPlaneDistance(float metres) { planeDistance_ = metres; }
  // Camera mode: the camera it is drawn through. World mode: the camera pointers are cast from
  // (the main camera when none is set).
  Camera* worldCamera() const;
  void SetWorldCamera(Camera* camera);
  // Whether pointers hit the widgets of this canvas.
  bool raycast() const { return raycast_; }
  void SetRaycast(bool on) { raycast_ = on; }

  // The topmost canvas of this one's tree (itself for a root canvas).
  Canvas* rootCanvas() const;
  bool isRootCanvas() const { return rootCanvas() == this; }

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Enabled canvases, in the order they were enabled (the UI system's list).
  static const std::vector<Canvas*>& enabledCanvases();
  long long enableSerial() const { return enableSerial_; }

 private:
  CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenOverlay;
  int sortingOrder_ = 0;
  float scaleFactor_ = 1;
  float planeDistance_ = 100;
  Ref<Camera> worldCamera_;
  bool raycast_ = true;
  long long enableSerial_ = 0;
};

}  // namespace tb
