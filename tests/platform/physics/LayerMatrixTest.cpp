// The game's layer matrix applied through the world: switches, rays and moving bodies.
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"

namespace tb {
namespace {

using test::ApplyGameLayerMatrix;

// Layers 0..14 each layer collides with once the game's switches are applied.
LayerMask ExpectedRow(int layer) {
  // Bits 0..14 set, 0x7FFF. `except` starts from this full row and clears one bit for each layer
  // in its list.
  const LayerMask all = (1u << 15) - 1;
  auto except = [&](std::initializer_list<int> ls) {
    LayerMask m = all;
    for (int l : ls) m &= ~LayerBit(l);
    return m;
  };
  // The rows follow from the order of the switches. The loop for 13 closes 12 as well and the next
  // call opens 12 again, so row 13 keeps that single bit; the loop for 14 comes later and closes
  // 13-14, then 14-14 is reopened.
  switch (layer) {
    case 9: return except({9, 10, 11, 12, 13, 14});
    case 10: return 0;
    case 11: return except({9, 10, 13, 14});
    case 12: return except({9, 10, 12, 14});
    case 13: return LayerBit(12);
    case 14: return LayerBit(14);
    default: return except({10, 13, 14});  // 0..8 meet everything but the three closed layers
  }
}

TEST(LayerMatrix, AllLayersCollideByDefault) {
  PhysicsWorld w;
  for (int a = 0; a < kLayerCount; ++a)
    for (int b = 0; b < kLayerCount; ++b) ASSERT_FALSE(w.GetIgnoreLayerCollision(a, b)) << a << "-" << b;
}

TEST(LayerMatrix, GameSwitchesGiveTheResultingTable) {
  PhysicsWorld w;
  ApplyGameLayerMatrix(w);
  // Compares bits 0..14 alone, because the upper bits stay set even in the closed rows: row 10 is
  // 0 here but still meets 15..31.
  for (int a = 0; a <= 14; ++a)
    EXPECT_EQ(w.layerMatrix().CollisionMask(a) & ((1u << 15) - 1), ExpectedRow(a)) << "layer " << a;
  // Layers 15..31 are untouched.
  for (int a = 15; a < kLayerCount; ++a) EXPECT_EQ(w.layerMatrix().CollisionMask(a), kAllLayers) << a;
  EXPECT_TRUE(w.GetIgnoreLayerCollision(11, 13));
  EXPECT_TRUE(w.GetIgnoreLayerCollision(13, 11));  // symmetric
}

TEST(LayerMatrix, OutOfRangeLayerIsAnError) {
  PhysicsWorld w;
  log::Capture capture;
  log::SetEchoToStderr(false);
  // Layers run from 0 to 31, so 32 is the first one out of range. The echo is off meanwhile to
  // keep the expected error out of the test output.
  w.IgnoreLayerCollision(3, 32, true);
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("IgnoreLayerCollision"));
  EXPECT_FALSE(w.GetIgnoreLayerCollision(3, 3));
}

// A shell (layer 12) against a target on each layer: the ray cast with the shell's collision
// row and a moving shell body both pass 9, 10, 12, 14 and strike 11, 13 and 0..8.
class ShellAgainstLayer : public ::testing::TestWithParam<int> {};

TEST_P(ShellAgainstLayer, RayAndMovingSphereAgree) {
  const int layer = GetParam();
  // Taken from the table written out above rather than from the world, so a wrong matrix fails
  // here too.
  const bool hit = (ExpectedRow(12) & LayerBit(layer)) != 0;
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  ApplyGameLayerMatrix(w);
  const BodyId target = w.CreateBody(test::At(BodyType::Static, Vector3(5, 0, 0)));
  const ColliderId plate = w.CreateCollider(target, test::Box(Vector3(0.25f, 2, 2), layer));

  RayHit rh;
  // The plate is 0.5 m thick around x = 5, so its near face is at 5 - 0.25 = 4.75.
  EXPECT_EQ(w.Raycast(Vector3(0.0f), Vector3(1, 0, 0), 20, w.layerMatrix().CollisionMask(12), rh), hit);
  if (hit) {
    EXPECT_EQ(rh.collider, plate);
    EXPECT_NEAR(rh.distance, 4.75f, 1e-3f);
  }

  BodySettings bs = test::At(BodyType::Dynamic, Vector3(0.0f), 0.5f);
  // At 20 m/s, 40 steps of 0.025 s carry a free shell 20 m, well past the 10 m asked of a miss.
  bs.velocity = Vector3(20, 0, 0);
  const BodyId shell = w.CreateBody(bs);
  const ColliderId shellCollider = w.CreateCollider(shell, test::Sphere(0.1f, 12));
  bool entered = false;
  for (int i = 0; i < 40; ++i) {
    w.Step();
    // The order of the two colliders in an event is not relied on, so both are tried.
    for (const CollisionEvent& e : w.contactEvents().collisionEnters)
      if ((e.a == shellCollider && e.b == plate) || (e.b == shellCollider && e.a == plate)) entered = true;
  }
  EXPECT_EQ(entered, hit);
  if (hit) {
    EXPECT_LT(w.position(shell).x, 4.8f);  // stopped at the face
  } else {
    EXPECT_GT(w.position(shell).x, 10.0f);  // flew through
  }
}

INSTANTIATE_TEST_SUITE_P(Layers0To14, ShellAgainstLayer, ::testing::Range(0, 15));

TEST(LayerMatrix, ArmourBoxIsStruckOnlyByShells) {
  PhysicsWorld w;
  ApplyGameLayerMatrix(w);
  for (int a = 0; a <= 14; ++a) EXPECT_EQ(w.layerMatrix().Collides(13, a), a == 12) << a;
}

TEST(LayerMatrix, AntiSlipRayFromInsideAHullNeverReportsAHull) {
  // -19461 is ~19460, and 19460 = 16384 + 2048 + 1024 + 4, so bits 2, 10, 11 and 14 are clear.
  // Both boxes below are on layer 11.
  constexpr LayerMask kAntiSlippingLayerMask = static_cast<LayerMask>(-19461);
  PhysicsWorld w;
  ApplyGameLayerMatrix(w);
  const BodyId ground = test::Ground(w, 0, 0);
  const BodyId hull = w.CreateBody(test::At(BodyType::Dynamic, Vector3(0, 1, 0), 2000));
  w.CreateCollider(hull, test::Box(Vector3(1.5f, 0.5f, 3), 11));
  // Fills y = 0.1 to 0.5, between the hull's underside and the ground, so the ray would meet it
  // even if shapes around its origin were ignored.
  const BodyId other = w.CreateBody(test::At(BodyType::Dynamic, Vector3(0, 0.3f, 0), 2000));
  w.CreateCollider(other, test::Box(Vector3(0.2f, 0.2f, 0.2f), 11));
  RayHit rh;
  ASSERT_TRUE(w.Raycast(Vector3(0, 1, 0), Vector3(0, -1, 0), 5, kAntiSlippingLayerMask, rh));
  EXPECT_EQ(rh.body, ground);
  EXPECT_NEAR(rh.point.y, 0, 1e-3f);
}

TEST(LayerMatrix, ChangingASwitchTakesEffectForTouchingBodies) {
  PhysicsWorld w;
  test::Ground(w, 0, 3);
  const BodyId box = w.CreateBody(test::At(BodyType::Dynamic, Vector3(0, 0.5f, 0)));
  w.CreateCollider(box, test::Box(Vector3(0.5f), 4));
  test::StepN(w, 40);
  EXPECT_NEAR(w.position(box).y, 0.5f, 0.05f);  // resting
  // The pair is already touching, so the contact that holds the box must go as well. One second of
  // free fall is about 4.9 m.
  w.IgnoreLayerCollision(3, 4, true);
  test::StepN(w, 40);
  EXPECT_LT(w.position(box).y, -1.0f);  // falls through now
}

}  // namespace
}  // namespace tb
