#pragma once
// A camera on a scene object: it looks along its object's +z (forward) with +y up. Enabled
// cameras on active objects render every frame in order of depth (lowest first, equal depths
// in enabling order), each into its viewport rect on top of those before. All the math works
// in headless runs, against the virtual screen.
#include <vector>

#include "platform/object/Component.h"
#include "platform/render/CameraMath.h"
#include "platform/render/Renderer.h"

namespace tb {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
  TB_COMPONENT(Camera, Component)
 public:
  ~Camera() override;
  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The first enabled camera on an active object tagged "MainCamera" (enabling order), or null.
  static Camera* main();
  // Every enabled camera on an active object, in enabling order.
  static const std::vector<Camera*>& allCameras();

  // Vertical field of view in degrees [Limit: 0.01..179].
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  float nearClipPlane() const { return near_; }
  float farClipPlane() const { return far_; }
  void SetClipPlanes(float nearClip, float farClip);
  float depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }
  // Normalised viewport (x, y, width, height; 0..1 of the screen).
  const Rect& rect() const { return rect_; }
  void SetRect(const Rect& r) { rect_ = r; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  const Color& backgroundColor() const { return background_; }
  void SetBackgroundColor(const Color& c) { background_ = c; }
  // Layers drawn (bit per layer).
  uint32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool on) { orthographic_ = on; }
  // Half the view's height in metres, for orthographic cameras.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float s) { orthographicSize_ = s; }

  // The screen this camera draws on and its part of it, in pixels.
  int pixelWidth() const;
  int pixelHeight() const;
  Rect pixelRect() const;
  float aspect() const;

  // World to view (the object's pose without scale) and view to clip.
  Matrix4 worldToCameraMatrix() const;
  Matrix4 projectionMatrix() const;
  Frustum frustum() const;

  // Screen points are pixels with y up from the bottom, z the distance in metres in front of
  // the camera; viewport points are 0..1 of this camera's rect.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Ray ScreenPointToRay(const Vector2& screen) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Ray ViewportPointToRay(const Vector2& viewport) const;

  // What the renderer gets for this camera this frame.
  CameraView MakeView() const;

 private:
  // Per-scene values.
  float fieldOfView_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  float depth_ = 0;
  Rect rect_{0, 0, 1, 1};
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color background_{0.19f, 0.30f, 0.47f, 1};
  uint32_t cullingMask_ = 0xFFFFFFFFu;
  bool orthographic_ = false;
  float orthographicSize_ = 5;
};

}  // namespace tb
