/*
 * Checks the path from a world point through view and projection matrices to pixels and back, and
 * the frustum and bounds tests that go with it. A view comes from ViewFromPose or is the identity,
 * which puts the camera at the origin looking along +z. WorldToScreenPoint yields pixels in x and
 * y, with y growing upwards, and the distance along the view direction in z. The two tests that
 * loop over kCameras place points in camera space first, so the expected depth is known without
 * using the code under test.
 */
#include "platform/math/Euler.h"
#include "platform/render/CameraMath.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace tb {
namespace {

// The angles are in degrees, and fov is the vertical opening in degrees; the horizontal one
// follows from the viewport's aspect.
struct CameraCase {
  const char* name;
  Vector3 position;
  Vector3 euler;
  float fov;
};

const CameraCase kCameras[] = {
    {"origin looking +z", {0, 0, 0}, {0, 0, 0}, 60},
    {"turned to +x", {3, 1, -2}, {0, 90, 0}, 60},
    {"tilted down", {0, 20, -30}, {30, 0, 0}, 45},
    {"rolled", {5, 2, 5}, {10, 200, 25}, 70},
    {"narrow gun sight", {-40, 3, 12}, {4, 315, 0}, 8},
};

const Rect kViewport{0, 0, 1280, 720};

TEST(CameraMath, CentreOfViewAndScreenAxes) {
  const Matrix4 view = ViewFromPose({0, 0, 0}, kIdentity);
  const Matrix4 proj = PerspectiveLH(60, 1280.0f / 720.0f, 0.3f, 1000);
  const Vector3 centre = WorldToScreenPoint(view, proj, kViewport, {0, 0, 10});
  EXPECT_NEAR(centre.x, 640, 1e-3);
  EXPECT_NEAR(centre.y, 360, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  // Left-handed: +x lands right of centre, +y above it.
  EXPECT_GT(WorldToScreenPoint(view, proj, kViewport, {1, 0, 10}).x, 640);
  EXPECT_GT(WorldToScreenPoint(view, proj, kViewport, {0, 1, 10}).y, 360);
  // Behind the camera the depth is negative.
  EXPECT_NEAR(WorldToScreenPoint(view, proj, kViewport, {0, 0, -5}).z, -5, 1e-4);
}

TEST(CameraMath, KnownPixelOfAQuarterOffsetPoint) {
  // 90 degrees vertical on a square viewport: x / z = 0.5 lands three quarters across.
  const Matrix4 proj = PerspectiveLH(90, 1, 0.1f, 100);
  // With tan 45 = 1, x is 5 / 10 = 0.5 in the -1..1 range, and (0.5 + 1) / 2 * 100 = 75 pixels; y
  // at -0.5 gives 25.
  const Vector3 p = WorldToScreenPoint(Matrix4(1.0f), proj, {0, 0, 100, 100}, {5, -5, 10});
  EXPECT_NEAR(p.x, 75, 1e-3);
  EXPECT_NEAR(p.y, 25, 1e-3);
}

TEST(CameraMath, TurnedCameraSeesItsRightSide) {
  // Yaw 90 looks along +x; its right is -z.
  const Matrix4 view = ViewFromPose({0, 0, 0}, QuatFromEuler(0, 90, 0));
  const Matrix4 proj = PerspectiveLH(60, 16.0f / 9, 0.3f, 1000);
  const Vector3 ahead = WorldToScreenPoint(view, proj, kViewport, {10, 0, 0});
  EXPECT_NEAR(ahead.x, 640, 1e-2);
  EXPECT_NEAR(ahead.z, 10, 1e-4);
  EXPECT_GT(WorldToScreenPoint(view, proj, kViewport, {10, 0, -1}).x, 640);
}

TEST(CameraMath, WorldScreenWorldRoundTrip) {
  // These are offsets in camera space, all beyond the 0.3 near plane. They need not be on screen:
  // through the 8 degree sight the last one lands near y = 2505 on a 720 pixel viewport and must
  // still come back.
  const Vector3 points[] = {{0, 0, 10}, {3, -2, 25}, {-7, 4, 60}, {0.5f, 0.5f, 1.2f}};
  for (const CameraCase& c : kCameras) {
    SCOPED_TRACE(c.name);
    const Quaternion rot = QuatFromEuler(c.euler);
    const Matrix4 view = ViewFromPose(c.position, rot);
    const Matrix4 proj = PerspectiveLH(c.fov, kViewport.width / kViewport.height, 0.3f, 1000);
    for (const Vector3& local : points) {
      const Vector3 world = c.position + rot * local;  // in front of the camera
      const Vector3 s = WorldToScreenPoint(view, proj, kViewport, world);
      // The tolerances grow with depth, since float error does: at z = 60 they allow 0.06 in depth
      // and 0.12 in position.
      EXPECT_NEAR(s.z, local.z, 1e-3 * local.z);
      const Vector3 back = ScreenToWorldPoint(view, proj, kViewport, s);
      EXPECT_NEAR(glm::length(back - world), 0, 2e-3 * local.z);
    }
  }
}

TEST(CameraMath, RayThroughAPixelPassesThroughThePointSeenThere) {
  for (const CameraCase& c : kCameras) {
    SCOPED_TRACE(c.name);
    const Quaternion rot = QuatFromEuler(c.euler);
    const Matrix4 view = ViewFromPose(c.position, rot);
    const float nearClip = 0.3f;
    const Matrix4 proj = PerspectiveLH(c.fov, kViewport.width / kViewport.height, nearClip, 1000);
    const Vector3 world = c.position + rot * Vector3(2, 1, 40);
    const Vector3 s = WorldToScreenPoint(view, proj, kViewport, world);
    // Only the pixel is passed on, not the depth, so the ray has to recover the whole line of
    // sight.
    const Ray ray = ScreenPointToRay(view, proj, kViewport, {s.x, s.y});
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
    // The ray starts on the near plane, points away from the camera and meets the point.
    EXPECT_NEAR((view * Vector4(ray.origin, 1)).z, nearClip, 1e-3);
    EXPECT_GT(glm::dot(ray.direction, rot * Vector3(0, 0, 1)), 0);
    // As the direction has unit length, this dot product is the distance along the ray to the spot
    // closest to the point, and what remains is how far the ray misses it.
    const float t = glm::dot(world - ray.origin, ray.direction);
    EXPECT_NEAR(glm::length(ray.GetPoint(t) - world), 0, 0.02);
  }
}

TEST(CameraMath, ViewportRectPlacesTheView) {
  const Rect vp = PixelViewport({0.5f, 0, 0.5f, 1}, 800, 600);
  EXPECT_EQ(vp, Rect(400, 0, 400, 600));
  // The aspect comes from the 400 x 600 viewport, not from the screen. The view's centre then
  // lands at 400 + 400 / 2 = 600.
  const Matrix4 proj = PerspectiveLH(60, vp.width / vp.height, 0.3f, 100);
  const Vector3 s = WorldToScreenPoint(Matrix4(1.0f), proj, vp, {0, 0, 5});
  EXPECT_NEAR(s.x, 600, 1e-3);
  EXPECT_NEAR(s.y, 300, 1e-3);
  // Rects reaching past the screen are clamped to it.
  EXPECT_EQ(PixelViewport({-0.5f, 0.5f, 1, 1}, 100, 100), Rect(0, 50, 50, 50));
}

TEST(CameraMath, OrthographicKeepsSizeWithDistance) {
  // The view reaches 5 units up and, at aspect 1, 5 sideways, so x = 2.5 is halfway to the edge at
  // either depth.
  const Matrix4 proj = OrthographicLH(5, 1, 0.1f, 100);
  const Rect vp{0, 0, 100, 100};
  EXPECT_NEAR(WorldToScreenPoint(Matrix4(1.0f), proj, vp, {2.5f, 0, 3}).x, 75, 1e-3);
  EXPECT_NEAR(WorldToScreenPoint(Matrix4(1.0f), proj, vp, {2.5f, 0, 80}).x, 75, 1e-3);
}

TEST(Frustum, SpheresAndBoxes) {
  const Matrix4 view = ViewFromPose({0, 0, 0}, kIdentity);
  const Matrix4 proj = PerspectiveLH(60, 1, 1, 100);
  // The view is applied first and the projection second, which puts the extracted planes in world
  // space, where the centres below are given.
  const Frustum f = Frustum::FromMatrix(proj * view);
  struct Case {
    const char* name;
    Vector3 center;
    float radius;
    bool inside;
  };
  // At z = 10 the view is 10 * tan 30 = 5.77 wide to each side, so a centre at -6.3 is outside the
  // left plane but within its radius of it.
  const Case cases[] = {
      {"in front", {0, 0, 10}, 0.5f, true},
      {"behind", {0, 0, -10}, 0.5f, false},
      {"beyond far plane", {0, 0, 105}, 1, false},
      {"straddles far plane", {0, 0, 100.5f}, 1, true},
      {"left of view", {-20, 0, 10}, 1, false},
      {"right of view", {20, 0, 10}, 1, false},
      {"above view", {0, 20, 10}, 1, false},
      {"touches left plane", {-6.3f, 0, 10}, 1, true},
      {"before near plane", {0, 0, 0.3f}, 0.2f, false},
      {"around the camera", {0, 0, 0}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f.Intersects(c.center, c.radius), c.inside);
    // The box reaches 0.6 radii from the centre, enough to share the sphere's expected result: at
    // z = 100.5 it spans 99.9 to 101.1 and still crosses the far plane.
    const Bounds box = Bounds::FromCenterSize(c.center, Vector3(c.radius * 1.2f));
    EXPECT_EQ(f.Intersects(box), c.inside);
  }
  EXPECT_FALSE(f.Intersects(Bounds()));  // nothing in an empty box
  // Planes point inwards and are unit length.
  for (const Plane& p : f.planes) {
    // Unit normals make a plane's distance a true length that can be compared with a radius.
    EXPECT_NEAR(glm::length(p.normal), 1, 1e-5);
    EXPECT_GT(p.GetDistanceToPoint({0, 0, 10}), 0);
  }
}

TEST(Bounds, TransformedByRotationAndScale) {
  const Bounds unit({-1, -1, -1}, {1, 1, 1});
  // Read from right to left: scale, then turn, then move. In another order the offset would be
  // turned or the box skewed.
  const Matrix4 m = glm::translate(Matrix4(1.0f), Vector3(10, 0, 0)) * glm::mat4_cast(AngleAxis(45, {0, 1, 0})) *
                    glm::scale(Matrix4(1.0f), Vector3(2, 1, 1));
  const Bounds b = unit.Transformed(m);
  // A 4 x 2 box turned 45 degrees: half-extent along x and z is (2 + 1) / sqrt(2).
  EXPECT_NEAR(b.center().x, 10, 1e-5);
  EXPECT_NEAR(b.extents().x, 3 / std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(b.extents().z, 3 / std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(b.extents().y, 1, 1e-5);
  // An empty box has to stay empty; transforming its corners as if they were real could turn it
  // into a box that intersects things.
  EXPECT_TRUE(Bounds().Transformed(m).empty());
}

}  // namespace
}  // namespace tb
