#pragma once
// Camera math shared by the renderer, the camera component and headless runs. Left-handed
// throughout: view space has x right, y up and z forward (the camera looks along +z), and the
// projection keeps +x to the right of the screen. Projections map to OpenGL clip space (depth
// -1 at the near plane, +1 at the far plane). Screen points are pixels with y up from the
// bottom edge of the screen.
#include "platform/math/Types.h"
#include "platform/render/Bounds.h"

#include <array>

namespace tb {

struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0, 0, 1};  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Points p with dot(normal, p) + distance >= 0 lie on the positive side.
struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;
  float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
};

// A rectangle in pixels: (x, y) is its bottom-left corner, y up.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(const Vector2& p) const { return p.x >= x && p.y >= y && p.x < xMax() && p.y < yMax(); }
  bool operator==(const Rect&) const = default;
};

// Vertical field of view in degrees, aspect = width / height, near and far in metres (> 0).
Matrix4 PerspectiveLH(float fieldOfViewDegrees, float aspect, float nearClip, float farClip);
// Orthographic box: half the view's height in metres, aspect = width / height.
Matrix4 OrthographicLH(float halfHeight, float aspect, float nearClip, float farClip);
// World-to-view matrix of a camera placed at position with rotation (its +z is the view
// direction, its +y the screen's up).
Matrix4 ViewFromPose(const Vector3& position, const Quaternion& rotation);

// The pixel rectangle of a camera's normalised viewport rect (0..1 on both axes) on a screen.
Rect PixelViewport(const Rect& normalizedRect, int screenWidth, int screenHeight);

// World point to screen: x, y in pixels of the screen the viewport lies on, z the distance in
// metres in front of the camera along its view direction (negative behind it).
Vector3 WorldToScreenPoint(const Matrix4& view, const Matrix4& projection, const Rect& viewport,
                           const Vector3& world);
// Screen point (pixels; z = distance in front of the camera in metres) back to the world.
Vector3 ScreenToWorldPoint(const Matrix4& view, const Matrix4& projection, const Rect& viewport,
                           const Vector3& screen);
// The ray from the near plane through a screen pixel, pointing away from the camera.
Ray ScreenPointToRay(const Matrix4& view, const Matrix4& projection, const Rect& viewport,
                     const Vector2& screen);

// The six planes of a view volume, normals pointing inwards: left, right, bottom, top, near, far.
struct Frustum {
  std::array<Plane, 6> planes;

  // From projection * view (or any clip-from-world matrix in OpenGL convention).
  static Frustum FromMatrix(const Matrix4& clipFromWorld);
  // True when the box is at least partly inside (conservative: a box near a corner may pass).
  bool Intersects(const Bounds& box) const;
  bool Intersects(const Vector3& center, float radius) const;
  bool Contains(const Vector3& point) const;
};

}  // namespace tb
