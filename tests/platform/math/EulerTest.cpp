#include "platform/math/Euler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/MathUtil.h"

namespace tb {
namespace {

// Unit quaternions q and -q are the same rotation.
// A tolerance of 2e-6 on the components is about 0.0002 degrees of rotation.
bool SameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 2e-6f) {
  const Vector4 va(a.x, a.y, a.z, a.w), vb(b.x, b.y, b.z, b.w);
  return std::min(glm::length(va - vb), glm::length(va + vb)) < tolerance;
}

testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 2e-6f) {
  if (glm::length(a - b) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                     << ", " << b.z << ")";
}

TEST(Euler, Conventions) {
  const Vector3 forward(0, 0, 1);
  // Positive x tilts +z downwards; positive y turns +z towards +x; positive z turns +x towards +y.
  EXPECT_TRUE(Near(QuatFromEuler(90, 0, 0) * forward, Vector3(0, -1, 0)));
  EXPECT_TRUE(Near(QuatFromEuler(0, 90, 0) * forward, Vector3(1, 0, 0)));
  EXPECT_TRUE(Near(QuatFromEuler(0, 0, 90) * Vector3(1, 0, 0), Vector3(0, 1, 0)));
  // Applied z first, then x, then y: z turns +x to +y, x then turns +y to +z.
  EXPECT_TRUE(Near(QuatFromEuler(90, 0, 90) * Vector3(1, 0, 0), Vector3(0, 0, 1)));
  // ... and y last: +z tilted down by x stays down, the yaw does not move it.
  EXPECT_TRUE(Near(QuatFromEuler(90, 90, 0) * forward, Vector3(0, -1, 0)));
  EXPECT_TRUE(Near(QuatFromEuler(-30, 90, 0) * forward, Vector3(std::cos(0.5235988f), 0.5f, 0)));

  const Vector3 e(20, 130, -40);
  const Quaternion composed = AngleAxis(e.y, Vector3(0, 1, 0)) * AngleAxis(e.x, Vector3(1, 0, 0)) *
                              AngleAxis(e.z, Vector3(0, 0, 1));
  EXPECT_TRUE(SameRotation(QuatFromEuler(e), composed));
}

TEST(Euler, RoundTripsIncludingGimbalCases) {
  std::vector<Vector3> triples;
  const float xs[] = {0,   10,  -10, 45,     89,  89.9f,  89.99f, 89.999f, 90,  90.001f, 90.01f,
                      91,  135, 180, 269.99f, 270, 270.1f, -90,    -89.99f, 300, 359.9f};
  const float ys[] = {0, 30, -170, 180, 359, 725};
  const float zs[] = {0, 15, -60, 180, 250};
  for (float x : xs)
    for (float y : ys)
      for (float z : zs) triples.emplace_back(x, y, z);

  for (const Vector3& e : triples) {
    const Quaternion q = QuatFromEuler(e);
    const Vector3 back = EulerFromQuat(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f) << e.x << " " << e.y << " " << e.z;
      EXPECT_LT(back[i], 360.0f) << e.x << " " << e.y << " " << e.z;
    }
    EXPECT_TRUE(SameRotation(QuatFromEuler(back), q))
        << "(" << e.x << ", " << e.y << ", " << e.z << ") read back as (" << back.x << ", " << back.y << ", "
        << back.z << ")";
  }
}

TEST(Euler, ReadsBackTheSameAnglesAwayFromGimbal) {
  const Vector3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 359, 1}, {0, 180, 0}, {45, 90, 135}};
  for (const Vector3& e : cases) {
    const Vector3 back = EulerFromQuat(QuatFromEuler(e));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(DeltaAngle(back[i], e[i]), 0.0f, 1e-3f) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Euler, StraightUpOrDownFoldsTheRollIntoTheYaw) {
  // At x = 90 only y - z matters, at x = 270 only y + z.
  struct Case { Vector3 in, out; };
  const Case cases[] = {{{90, 30, 15}, {90, 15, 0}}, {{270, 30, 15}, {270, 45, 0}}, {{-90, 0, 0}, {270, 0, 0}}};
  for (const Case& c : cases) EXPECT_TRUE(Near(EulerFromQuat(QuatFromEuler(c.in)), c.out, 2e-3f)) << c.in.x;
}

TEST(Euler, LookRotationTurnsForwardOntoDirection) {
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {0, 1, 0}, {0, -5, 0}};
  for (const Vector3& d : dirs) {
    const Quaternion q = LookRotation(d);
    EXPECT_TRUE(Near(q * Vector3(0, 0, 1), glm::normalize(d))) << d.x << " " << d.y << " " << d.z;
  }
  // Up stays as close to +y as possible: no roll.
  const Quaternion q = LookRotation(Vector3(1, 0, 1));
  EXPECT_TRUE(Near(q * Vector3(0, 1, 0), Vector3(0, 1, 0)));
  EXPECT_TRUE(SameRotation(LookRotation(Vector3(0)), kIdentity));
}

}  // namespace
}  // namespace tb
