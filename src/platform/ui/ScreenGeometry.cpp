/*
 * Converts between screen pixels and widget space through the view of the widget's root canvas.
 * ViewOf picks that view, and the other functions either treat world x, y as pixels (overlay) or
 * project through the camera.
 */
#include "platform/ui/ScreenGeometry.h"

#include <cmath>

#include "platform/object/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UICameras.h"

namespace tb {

CanvasView ViewOf(const Canvas* root) {
  CanvasView v;
  if (!root || root->renderMode() == CanvasRenderMode::ScreenOverlay) return v;
  UICameraView cam;
  if (!CameraViewForCanvas(*root, cam)) return v;
  v.overlay = false;
  v.view = cam.view;
  v.projection = cam.projection;
  v.viewport = cam.viewport;
  return v;
}

namespace {
const Canvas* RootOf(const RectTransform& rt) {
  const Canvas* c = rt.gameObject().GetComponentInParent<Canvas>();
  return c ? c->rootCanvas() : nullptr;
}
}  // namespace

bool ScreenPointToLocalPoint(const RectTransform& rt, const Vector2& screen, Vector2& outLocal) {
  return ScreenPointToLocalPoint(rt, ViewOf(RootOf(rt)), screen, outLocal);
}

bool ScreenPointToLocalPoint(const RectTransform& rt, const CanvasView& v, const Vector2& screen, Vector2& outLocal) {
  Ray ray;
  if (v.overlay) {
    // Starts far in front of the widgets and looks along +z, so planes at ordinary depths lie
    // ahead of the ray and t is not negative.
    ray.origin = Vector3(screen, -1e6f);
    ray.direction = Vector3(0, 0, 1);
  } else {
    ray = ScreenPointToRay(v.view, v.projection, v.viewport, screen);
  }
  const Matrix4& m = rt.localToWorldMatrix();
  const Vector3 origin(m[3]);
  const Vector3 normal = glm::cross(Vector3(m[0]), Vector3(m[1]));
  const float denom = glm::dot(normal, ray.direction);
  // Near zero when the ray runs along the plane, or when a zero scale collapses the widget's axes.
  // The normal needs no unit length, as it cancels in t.
  if (std::fabs(denom) < 1e-12f) return false;
  const float t = glm::dot(normal, origin - ray.origin) / denom;
  if (t < 0) return false;
  const Vector3 local = rt.InverseTransformPoint(ray.GetPoint(t));
  outLocal = Vector2(local);
  return std::isfinite(outLocal.x) && std::isfinite(outLocal.y);
}

bool ScreenCornersOf(const RectTransform& rt, Vector2 (&out)[4]) {
  Vector3 corners[4];
  rt.GetWorldCorners(corners);
  const CanvasView v = ViewOf(RootOf(rt));
  for (int i = 0; i < 4; ++i) {
    if (v.overlay) {
      out[i] = Vector2(corners[i]);
      continue;
    }
    const Vector3 s = WorldToScreenPoint(v.view, v.projection, v.viewport, corners[i]);
    // Corners already written to out stay there on failure, so use out only after true.
    if (s.z <= 0) return false;
    out[i] = Vector2(s);
  }
  return true;
}

Vector2 ScreenCenterOf(const RectTransform& rt) {
  const Rect r = rt.rect();
  // Starts from the rectangle's centre, not the node's position: with pivot (0, 0) and size 100 x
  // 40 that is (50, 20).
  const Vector3 world = rt.TransformPoint(Vector3(r.center(), 0));
  const CanvasView v = ViewOf(RootOf(rt));
  if (v.overlay) return Vector2(world);
  return Vector2(WorldToScreenPoint(v.view, v.projection, v.viewport, world));
}

}  // namespace tb
