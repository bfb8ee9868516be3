#include <gtest/gtest.h>

#include <set>

#include "core/Layer_Settings_CS.h"
#include "platform/physics/PhysicsWorld.h"

namespace tb::test {
namespace {

// The resulting matrix among layers 0..14: who each tank layer collides with.
struct Row {
  int layer;
  std::set<int> collidesWith;
};
std::set<int> AllBut(std::set<int> excluded) {
  std::set<int> s;
  for (int i = 0; i <= 14; ++i)
    if (!excluded.count(i)) s.insert(i);
  return s;
}

TEST(LayerSettings, CollisionMatrixOfTheTankLayers) {
  PhysicsWorld physics;
  Layer_Settings_CS::Layers_Collision_Settings(physics);
  const LayerMatrix& m = physics.layerMatrix();
  const Row rows[] = {
      {9, AllBut({9, 10, 11, 12, 13, 14})},  // wheels
      {10, {}},                              // reinforcement
      {11, AllBut({9, 10, 13, 14})},         // hulls
      {12, AllBut({9, 10, 12, 14})},         // shells
      {13, {12}},                            // armour hit boxes
      {14, {14}},                            // extra colliders
  };
  for (const Row& row : rows) {
    for (int other = 0; other <= 14; ++other)
      EXPECT_EQ(m.Collides(row.layer, other), row.collidesWith.count(other) == 1) << row.layer << "-" << other;
  }
  // Pairs the switches do not touch keep colliding: the ordinary layers among themselves and
  // everything above layer 14.
  for (int a = 0; a <= 8; ++a)
    for (int b = 0; b <= 8; ++b) EXPECT_TRUE(m.Collides(a, b)) << a << "-" << b;
  for (int a = 0; a < 32; ++a)
    for (int b = 15; b < 32; ++b) EXPECT_TRUE(m.Collides(a, b)) << a << "-" << b;
}

// A shell dropped onto a slab of each layer: it lands on hulls, armour and ordinary layers and
// falls through wheels, arms, extra colliders and other shells.
TEST(LayerSettings, ShellsPassThroughRunningGearAndExtrasButStrikeHullsAndArmour) {
  struct Case {
    int slabLayer;
    bool stops;
  };
  const Case cases[] = {{0, true},  {4, true},   {8, true},  {9, false}, {10, false},
                        {11, true}, {12, false}, {13, true}, {14, false}};
  for (const Case& c : cases) {
    PhysicsWorld physics;
    Layer_Settings_CS::Layers_Collision_Settings(physics);
    BodyId slab = physics.CreateBody(BodySettings{.type = BodyType::Static});
    physics.CreateCollider(slab, ColliderSettings{.shape = BoxShape{{5, 0.25f, 5}}, .layer = c.slabLayer});
    BodyId shell = physics.CreateBody(BodySettings{.position = {0, 1, 0}, .mass = 10});
    physics.CreateCollider(shell,
                           ColliderSettings{.shape = SphereShape{0.1f}, .layer = Layer_Settings_CS::Bullet_Layer});
    for (int i = 0; i < 40; ++i) physics.Step();  // 1 s
    const float y = physics.position(shell).y;
    if (c.stops)
      EXPECT_NEAR(y, 0.35f, 0.05f) << "slab layer " << c.slabLayer;
    else
      EXPECT_LT(y, -1.0f) << "slab layer " << c.slabLayer;
  }
}

// The drive's ground ray from inside a hull never reports a hull (its own or another tank's).
TEST(LayerSettings, AntiSlippingRayIgnoresHulls) {
  PhysicsWorld physics;
  BodyId ground = physics.CreateBody(BodySettings{.type = BodyType::Static});
  physics.CreateCollider(ground, ColliderSettings{.shape = BoxShape{{20, 0.5f, 20}}, .localPosition = {0, -0.5f, 0}});
  BodyId hull = physics.CreateBody(BodySettings{.position = {0, 1, 0}, .useGravity = false});
  physics.CreateCollider(hull,
                         ColliderSettings{.shape = BoxShape{{1.5f, 0.5f, 3}}, .layer = Layer_Settings_CS::Body_Layer});
  BodyId otherHull = physics.CreateBody(BodySettings{.type = BodyType::Static, .position = {0, 0.3f, 0}});
  physics.CreateCollider(otherHull,
                         ColliderSettings{.shape = BoxShape{{1, 0.1f, 1}}, .layer = Layer_Settings_CS::Body_Layer});
  RayHit hit;
  ASSERT_TRUE(physics.Raycast({0, 1, 0}, {0, -1, 0}, 2, LayerMask(Layer_Settings_CS::Anti_Slipping_Layer_Mask), hit));
  EXPECT_EQ(hit.body, ground);
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
  // The hull mask finds only hulls.
  ASSERT_TRUE(physics.Raycast({0, 3, 0}, {0, -1, 0}, 5, LayerMask(Layer_Settings_CS::Detect_Body_Layer_Mask), hit));
  EXPECT_EQ(hit.body, hull);
}

}  // namespace
}  // namespace tb::test
