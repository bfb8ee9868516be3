/*
 * Camera mathematics without any camera object: building projection and view matrices, converting
 * between world and screen points, and testing shapes against a view frustum. View space looks
 * along +z, and clip depth runs from -1 at the near plane to 1 at the far plane. The unprojection
 * code and the frustum planes both depend on that depth range, so a change to the projection
 * functions must be carried through to them.
 */
#include "platform/render/CameraMath.h"

#include <glm/ext/matrix_clip_space.hpp>

#include <algorithm>
#include <cmath>

namespace tb {

Matrix4 PerspectiveLH(float fieldOfViewDegrees, float aspect, float nearClip, float farClip) {
  return glm::perspectiveLH_NO(glm::radians(fieldOfViewDegrees), aspect, nearClip, farClip);
}

Matrix4 OrthographicLH(float halfHeight, float aspect, float nearClip, float farClip) {
  // A half height of 5 with aspect 2 shows an area 20 wide and 10 high.
  const float hw = halfHeight * aspect;
  return glm::orthoLH_NO(-hw, hw, -halfHeight, halfHeight, nearClip, farClip);
}

Matrix4 ViewFromPose(const Vector3& position, const Quaternion& rotation) {
  // Inverse of translate(position) * rotate(rotation).
  Matrix4 view = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
  // At this point the matrix holds only the inverse rotation, so the product is the negated
  // position turned into view space, with w = 1. With no rotation and the camera at (0, 0, -10),
  // the column is (0, 0, 10): the world origin lies 10 in front.
  view[3] = view * Vector4(-position, 1.0f);
  return view;
}

Rect PixelViewport(const Rect& r, int screenWidth, int screenHeight) {
  const float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
  const float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f), y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
  return {x0 * screenWidth, y0 * screenHeight, (x1 - x0) * screenWidth, (y1 - y0) * screenHeight};
}

Vector3 WorldToScreenPoint(const Matrix4& view, const Matrix4& projection, const Rect& viewport,
                           const Vector3& world) {
  const Vector4 v = view * Vector4(world, 1.0f);
  const Vector4 clip = projection * v;
  // A point exactly in the camera plane has no projection; keep it finite.
  const float w = std::fabs(clip.w) < 1e-20f ? 1e-20f : clip.w;
  // Under a perspective projection w is negative behind the camera, which mirrors x and y. Callers
  // must check that the returned z is positive before using the point.
  const float nx = clip.x / w, ny = clip.y / w;
  return {viewport.x + (nx + 1.0f) * 0.5f * viewport.width,
          viewport.y + (ny + 1.0f) * 0.5f * viewport.height, v.z};
}

namespace {
// The view-space point on the ray through normalised device point (nx, ny) at view depth z.
Vector3 ViewPointAtDepth(const Matrix4& projection, float nx, float ny, float z) {
  // Interpolating between two unprojected points works for perspective and orthographic
  // projections alike. The factor t is not limited to 0..1, so depths outside the clip range
  // extrapolate along the same line.
  const Matrix4 inv = glm::inverse(projection);
  // Two points on the pixel's line of sight in view space: near and far plane.
  Vector4 a = inv * Vector4(nx, ny, -1.0f, 1.0f);
  Vector4 b = inv * Vector4(nx, ny, 1.0f, 1.0f);
  const Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
  const float dz = pb.z - pa.z;
  const float t = std::fabs(dz) < 1e-20f ? 0.0f : (z - pa.z) / dz;
  return pa + (pb - pa) * t;
}
}  // namespace

Vector3 ScreenToWorldPoint(const Matrix4& view, const Matrix4& projection, const Rect& viewport,
                           const Vector3& screen) {
  // The inverse of the mapping in WorldToScreenPoint: pixel 1440 in a viewport at 960 of width 960
  // gives 0, the centre. The viewport must have a width and height above zero.
  const float nx = (screen.x - viewport.x) / viewport.width * 2.0f - 1.0f;
  const float ny = (screen.y - viewport.y) / viewport.height * 2.0f - 1.0f;
  const Vector3 pv = ViewPointAtDepth(projection, nx, ny, screen.z);
  return Vector3(glm::inverse(view) * Vector4(pv, 1.0f));
}

Ray ScreenPointToRay(const Matrix4& view, const Matrix4& projection, const Rect& viewport,
                     const Vector2& screen) {
  const float nx = (screen.x - viewport.x) / viewport.width * 2.0f - 1.0f;
  const float ny = (screen.y - viewport.y) / viewport.height * 2.0f - 1.0f;
  const Matrix4 inv = glm::inverse(projection * view);
  Vector4 a = inv * Vector4(nx, ny, -1.0f, 1.0f);
  Vector4 b = inv * Vector4(nx, ny, 1.0f, 1.0f);
  const Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
  // The ray starts on the near plane, not at the camera's position, so distances along it are
  // measured from there.
  return {pa, glm::normalize(pb - pa)};
}

Frustum Frustum::FromMatrix(const Matrix4& m) {
  // Gribb and Hartmann: each plane is row 3 plus or minus row 0..2 of the matrix.
  auto row = [&](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // The order is left, right, bottom, top, near, far, with normals pointing into the frustum.
  const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    const Vector3 n(raw[i]);
    const float len = glm::length(n);
    // Dividing the offset by the same length turns plane values into true distances, which the
    // sphere test compares with a radius. A degenerate plane becomes all zeros and rejects
    // nothing.
    f.planes[i] = len > 0 ? Plane{n / len, raw[i].w / len} : Plane{Vector3(0), 0};
  }
  return f;
}

bool Frustum::Intersects(const Bounds& box) const {
  if (box.empty()) return false;
  for (const Plane& p : planes) {
    // The corner farthest along the plane's normal.
    const Vector3 v(p.normal.x >= 0 ? box.max.x : box.min.x, p.normal.y >= 0 ? box.max.y : box.min.y,
                    p.normal.z >= 0 ? box.max.z : box.min.z);
    // If even this corner is outside, the whole box is. The test is conservative: a box near a
    // frustum corner can pass every plane and still lie outside.
    if (p.GetDistanceToPoint(v) < 0) return false;
  }
  return true;
}

bool Frustum::Intersects(const Vector3& center, float radius) const {
  for (const Plane& p : planes)
    if (p.GetDistanceToPoint(center) < -radius) return false;
  return true;
}

// With radius 0, a point exactly on a plane counts as inside.
bool Frustum::Contains(const Vector3& point) const { return Intersects(point, 0.0f); }

}  // namespace tb
