// The belt around a side's wheels.
#include <gtest/gtest.h>

#include <cmath>

#include "mobility/TrackLoop.h"

namespace tb {
namespace {

constexpr float kPi = 3.14159265f;

TEST(TrackLoop, TwoEqualWheelsMakeAStadium) {
  // Rear wheel then front wheel: the belt runs forward along the bottom.
  auto arcs = TrackLoop::Wrap({.circles = {{{-2, 0}, 0.5f}, {{2, 0}, 0.5f}}});
  ASSERT_TRUE(arcs.ok()) << arcs.error();
  ASSERT_EQ(arcs->size(), 2u);
  // Each wheel is wrapped half round: the front one from the bottom up over its front.
  EXPECT_NEAR((*arcs)[1].startAngle, -90, 1e-3f);
  EXPECT_NEAR((*arcs)[1].endAngle, 90, 1e-3f);
  EXPECT_NEAR((*arcs)[0].endAngle - (*arcs)[0].startAngle, 180, 1e-3f);
  const auto path = TrackLoop::Path(*arcs, 5);
  EXPECT_NEAR(TrackLoop::Length(path), 2 * 4 + 2 * kPi * 0.5f, 0.02f);
  for (const Vector3& p : path) {
    EXPECT_EQ(p.x, 0);
    // Every point is on a wheel's rim or on the straight runs at y = +-0.5.
    const float dz = std::fabs(p.z) - 2;
    const float r = dz > 0 ? std::hypot(dz, p.y) : std::fabs(p.y);
    EXPECT_NEAR(r, 0.5f, 1e-4f);
  }
}

TEST(TrackLoop, ASmallerWheelSlopesTheRuns) {
  auto arcs = TrackLoop::Wrap({.circles = {{{0, 0}, 1}, {{5, 0}, 0.5f}}});
  ASSERT_TRUE(arcs.ok()) << arcs.error();
  // The runs lean towards the small wheel by asin(0.5 / 5); the big wheel is wrapped further.
  const float lean = std::asin(0.1f) * 180 / kPi;
  EXPECT_NEAR((*arcs)[0].endAngle - (*arcs)[0].startAngle, 180 + 2 * lean, 1e-2f);
  EXPECT_NEAR((*arcs)[1].endAngle - (*arcs)[1].startAngle, 180 - 2 * lean, 1e-2f);
}

TEST(TrackLoop, RoadWheelsInALineAreTouchedAtTheirBottoms) {
  // Sprocket at the back, five road wheels, idler, a roller on top: counter-clockwise.
  TrackLoopSettings s;
  s.circles = {{{-2.1f, -0.3f}, 0.4f}, {{-1.05f, -0.3f}, 0.4f}, {{0, -0.3f}, 0.4f}, {{1.05f, -0.3f}, 0.4f},
               {{2.1f, -0.3f}, 0.4f},  {{2.95f, 0.02f}, 0.32f}, {{0, 0.25f}, 0.1f},   {{-2.8f, 0.0f}, 0.33f}};
  auto arcs = TrackLoop::Wrap(s);
  ASSERT_TRUE(arcs.ok()) << arcs.error();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR((*arcs)[size_t(i)].startAngle, -90, 1e-3f);
    EXPECT_NEAR((*arcs)[size_t(i)].endAngle, -90, 1e-3f);
  }
  float turned = 0;
  for (const TrackArc& a : *arcs) turned += a.endAngle - a.startAngle;
  EXPECT_NEAR(turned, 360, 0.5f);
}

TEST(TrackLoop, EdgeCasesAreRefusedWithAReason) {
  const struct {
    const char* name;
    TrackLoopSettings settings;
    const char* error;
  } cases[] = {
      {"one wheel", {.circles = {{{0, 0}, 1}}}, "at least 2"},
      {"a wheel of no size", {.circles = {{{0, 0}, 1}, {{3, 0}, 0}}}, "radius 0"},
      {"a wheel inside another", {.circles = {{{0, 0}, 1}, {{0.2f, 0}, 0.3f}}}, "overlap"},
      {"a roller below the upper run",
       {.circles = {{{-2, 0}, 0.5f}, {{2, 0}, 0.5f}, {{0, 0.2f}, 0.1f}}},
       "convex"},
      {"clockwise order", {.circles = {{{-2, 0}, 0.5f}, {{0, 1}, 0.5f}, {{2, 0}, 0.5f}}}, "convex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto arcs = TrackLoop::Wrap(c.settings);
    ASSERT_FALSE(arcs.ok());
    EXPECT_NE(arcs.error().find(c.error), std::string::npos) << arcs.error();
  }
}

}  // namespace
}  // namespace tb
