/*
 * Derives matrices, a pixel rect, a frustum and point conversions from an object's pose and the
 * stored camera values, and packs them into a CameraView for the renderer. Nothing is cached: each
 * call reads the transform, the values and the screen size again, so a change takes effect at the
 * next call. Enabling and disabling add and remove the camera in a shared list, which main() and
 * allCameras() read; the destructor removes it too.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/object/GameObject.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera)

Camera::~Camera() { render_registry::Remove(render_registry::Cameras(), this); }

// A visitor may write as well as read, and what it writes bypasses the setters' limits. That is
// why projectionMatrix applies the same limits again.
void Camera::VisitFields(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView_);
  v.Field("nearClipPlane", near_);
  v.Field("farClipPlane", far_);
  v.Field("depth", depth_);
  // The rect is visited as one vector (x, y, width, height) and copied back afterwards, so that a
  // value written by the visitor reaches the field.
  Vector4 r(rect_.x, rect_.y, rect_.width, rect_.height);
  v.Field("rect", r);
  rect_ = {r.x, r.y, r.z, r.w};
  v.Field("clearFlags", clearFlags_);
  v.Field("backgroundColor", background_);
  // The mask passes through a signed int with its bits kept: all layers, 0xFFFFFFFF, is visited as
  // -1 and converts back to the same mask.
  int mask = static_cast<int>(cullingMask_);
  v.Field("cullingMask", mask);
  cullingMask_ = static_cast<uint32_t>(mask);
  v.Field("orthographic", orthographic_);
  v.Field("orthographicSize", orthographicSize_);
}

void Camera::OnEnable() { render_registry::Add(render_registry::Cameras(), this); }
void Camera::OnDisable() { render_registry::Remove(render_registry::Cameras(), this); }

Camera* Camera::main() {
  for (Camera* c : render_registry::Cameras())
    if (!c->isDestroyed() && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return render_registry::Cameras(); }

void Camera::SetFieldOfView(float degrees) { fieldOfView_ = std::clamp(degrees, 0.01f, 179.0f); }

void Camera::SetClipPlanes(float nearClip, float farClip) {
  // Near is settled first because far is measured from it: SetClipPlanes(0, 0) gives 0.0001 and
  // 0.0011, so the depth range is not empty.
  near_ = std::max(1e-4f, nearClip);
  far_ = std::max(near_ + 1e-3f, farClip);
}

// Adding 0.5 before the cast rounds to the nearest pixel; 959.6 gives 960 rather than 959.
int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width + 0.5f); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height + 0.5f); }

Rect Camera::pixelRect() const {
  return PixelViewport(rect_, RenderSystem::screenWidth(), RenderSystem::screenHeight());
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  return ViewFromPose(t.position(), t.rotation());
}

Matrix4 Camera::projectionMatrix() const {
  // Scene values may be out of range; keep the matrix finite.
  const float n = std::max(1e-4f, near_), f = std::max(n + 1e-3f, far_);
  if (orthographic_) return OrthographicLH(std::max(1e-4f, orthographicSize_), aspect(), n, f);
  return PerspectiveLH(std::clamp(fieldOfView_, 0.01f, 179.0f), aspect(), n, f);
}

// Multiplying the projection by the view matrix puts the planes in world space, so bounds tested
// against them must be in world space too.
Frustum Camera::frustum() const { return Frustum::FromMatrix(projectionMatrix() * worldToCameraMatrix()); }

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return tb::WorldToScreenPoint(worldToCameraMatrix(), projectionMatrix(), pixelRect(), world);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  return tb::ScreenToWorldPoint(worldToCameraMatrix(), projectionMatrix(), pixelRect(), screen);
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
  return tb::ScreenPointToRay(worldToCameraMatrix(), projectionMatrix(), pixelRect(), screen);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Rect r = pixelRect();
  const Vector3 s = WorldToScreenPoint(world);
  // Undoes the pixel rect: with r.x = 960 and width 960, screen x 1440 becomes 0.5. A rect without
  // area gives 0 instead of a division by zero, and z stays a distance in metres.
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
  const Rect r = pixelRect();
  return ScreenToWorldPoint({r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z});
}

Ray Camera::ViewportPointToRay(const Vector2& vp) const {
  const Rect r = pixelRect();
  return ScreenPointToRay({r.x + vp.x * r.width, r.y + vp.y * r.height});
}

CameraView Camera::MakeView() const {
  CameraView v;
  v.view = worldToCameraMatrix();
  v.projection = projectionMatrix();
  v.position = transform().position();
  v.farClip = far_;
  // This is the normalised rect, not the pixel rect.
  v.viewport = rect_;
  switch (clearFlags_) {
    case CameraClearFlags::SolidColor: v.clear = ClearMode::SolidColor; break;
    case CameraClearFlags::Depth: v.clear = ClearMode::DepthOnly; break;
    case CameraClearFlags::Nothing: v.clear = ClearMode::Nothing; break;
    // Skybox lands here, and so does a value outside the enum.
    default: v.clear = ClearMode::Sky; break;
  }
  v.background = background_;
  v.cullingMask = cullingMask_;
  return v;
}

}  // namespace tb
