// Colliders and queries: shapes, compounds naming their children, masks, triggers, thin plates.
#include <gtest/gtest.h>

#include "PhysicsTestUtil.h"

namespace tb {
namespace {

using test::At;
using test::Box;
using test::Sphere;

TEST(Query, RayHitsEachShapeAtItsSurface) {
  PhysicsWorld w;
  // The four colliders share one body and sit 10 m apart along x, so no ray can meet a neighbour
  // and the collider in the hit has to be the right child.
  const BodyId b = w.CreateBody(At(BodyType::Static, Vector3(0.0f)));
  ColliderSettings capsule;
  // The height of 3 includes the round ends: the tip is at 3 / 2 = 1.5, and a ray from z = 10
  // travels 8.5.
  capsule.shape = CapsuleShape{0.5f, 3, 2};  // along z
  capsule.localPosition = Vector3(10, 0, 0);
  ColliderSettings hull;
  hull.shape = ConvexHullShape{{{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1},
                                {-1, 1, 1}, {1, 1, 1}}};
  hull.localPosition = Vector3(20, 0, 0);
  ColliderSettings scaled = Sphere(0.5f, 0, Vector3(30, 0, 0));
  // max(|2|, |-1|, |1|) * 0.5 gives a radius of 1, so the ray from y = -10 stops after 9. The
  // negative component must not turn the sphere inside out or shrink it.
  scaled.scale = Vector3(2, -1, 1);  // the largest absolute component scales a sphere
  const ColliderId ids[] = {w.CreateCollider(b, Box(Vector3(1, 2, 3))), w.CreateCollider(b, capsule),
                            w.CreateCollider(b, hull), w.CreateCollider(b, scaled)};
  // Row i belongs to ids[i], so the two lists must be kept in the same order.
  const struct {
    Vector3 origin, direction;
    float distance;
    Vector3 normal;
  } rays[] = {
      {{0, 10, 0}, {0, -1, 0}, 8, {0, 1, 0}},        // box top at y = 2
      {{10, 0, 10}, {0, 0, -1}, 8.5f, {0, 0, 1}},    // capsule tip at z = 1.5
      {{20, 0, -10}, {0, 0, 1}, 9, {0, 0, -1}},      // hull face at z = -1 (plus its thin margin)
      {{30, -10, 0}, {0, 1, 0}, 9, {0, -1, 0}},      // sphere of radius 1
  };
  for (size_t i = 0; i < 4; ++i) {
    RayHit hit;
    ASSERT_TRUE(w.Raycast(rays[i].origin, rays[i].direction, 50, kAllLayers, hit)) << i;
    EXPECT_EQ(hit.collider, ids[i]) << i;
    EXPECT_EQ(hit.body, b) << i;
    // The tolerance is wide enough for the hull's margin; the other shapes would pass a tighter
    // one.
    EXPECT_NEAR(hit.distance, rays[i].distance, 0.02f) << i;
    EXPECT_NEAR(glm::dot(hit.normal, rays[i].normal), 1, 1e-3f) << i;
  }
}

TEST(Query, RaysNameTheChildColliderOfACompound) {
  PhysicsWorld w;
  const BodyId hull = w.CreateBody(At(BodyType::Dynamic, Vector3(0, 5, 0), 2000));
  // Just the addresses serve as user data. The ints are never read, so they need no values.
  int tags[3];
  ColliderSettings body = Box(Vector3(1.5f, 0.5f, 3), 11);
  body.userData = &tags[0];
  // Spans z = 3.1 to 3.3, in front of the hull box that ends at z = 3. The ray along -z therefore
  // meets 3.3 first, and 3.0 once layer 13 is masked out.
  ColliderSettings armour = Box(Vector3(0.2f, 0.4f, 0.1f), 13, Vector3(0, 0, 3.2f));
  armour.userData = &tags[1];
  // Its top is at y = 5 + 1 + 0.3 = 6.3, above the hull's top at 5.5. The world is not stepped in
  // this test, so the dynamic body is still at y = 5.
  ColliderSettings extra = Box(Vector3(0.3f), 14, Vector3(0, 1, 0));
  extra.userData = &tags[2];
  const ColliderId cBody = w.CreateCollider(hull, body);
  const ColliderId cArmour = w.CreateCollider(hull, armour);
  const ColliderId cExtra = w.CreateCollider(hull, extra);

  RayHit hit;
  ASSERT_TRUE(w.Raycast(Vector3(0, 5, 10), Vector3(0, 0, -1), 20, kAllLayers, hit));
  EXPECT_EQ(hit.collider, cArmour);
  EXPECT_EQ(hit.colliderUserData, &tags[1]);
  EXPECT_NEAR(hit.point.z, 3.3f, 1e-3f);
  // Masking the armour out, the same ray strikes the hull box behind it.
  ASSERT_TRUE(w.Raycast(Vector3(0, 5, 10), Vector3(0, 0, -1), 20, ~LayerBit(13), hit));
  EXPECT_EQ(hit.collider, cBody);
  EXPECT_NEAR(hit.point.z, 3.0f, 1e-3f);
  ASSERT_TRUE(w.Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), 20, kAllLayers, hit));
  EXPECT_EQ(hit.collider, cExtra);

  std::vector<RayHit> all;
  // The results come nearest first: 3.7 m to the extra box, then 4.5 m to the hull. The armour
  // lies off this ray at z = 3.2.
  ASSERT_EQ(w.RaycastAll(Vector3(0, 10, 0), Vector3(0, -1, 0), 20, kAllLayers, all), 2);
  EXPECT_EQ(all[0].collider, cExtra);
  EXPECT_EQ(all[1].collider, cBody);
  EXPECT_LT(all[0].distance, all[1].distance);
  // The vector still holds the two earlier hits. They must be replaced, not added to, for all[0]
  // to be the hull box.
  EXPECT_EQ(w.RaycastAll(Vector3(0, 10, 0), Vector3(0, -1, 0), 20, LayerBit(11), all), 1);
  EXPECT_EQ(all[0].collider, cBody);
}

// A body of one collider collides through that shape itself, a body of several through a compound:
// as colliders come, move and go and the body changes type, each is found where it is and the
// node stays put.
TEST(Query, CollidersAreFoundWhereTheyAreAsTheyComeMoveAndGo) {
  PhysicsWorld w;
  const BodyId hull = w.CreateBody(At(BodyType::Kinematic, Vector3(0.0f)));
  const ColliderId turret = w.CreateCollider(hull, Box(Vector3(0.5f), 0, Vector3(2, 0, 0)));
  // Drops a ray at the given x and returns the collider it meets, or a default id for a miss. No
  // step is taken in this test, so each change has to show in queries at once.
  auto struckAt = [&](float x) {
    RayHit hit;
    return w.Raycast(Vector3(x, 10, 0), Vector3(0, -1, 0), 20, kAllLayers, hit) ? hit.collider : ColliderId{};
  };
  EXPECT_EQ(struckAt(2), turret);
  // With a single collider there is no compound to hold the offset, so a move has to reach the
  // shape's place in the world by another way.
  w.SetLocalPose(turret, Vector3(-2, 0, 0), kIdentity);
  EXPECT_EQ(struckAt(2), ColliderId{});
  EXPECT_EQ(struckAt(-2), turret);
  EXPECT_EQ(w.localPosition(turret), Vector3(-2, 0, 0));
  // The second collider takes the body from its own shape to a compound. Destroying the turret
  // below leaves one again, and the gun must keep its offset of 5 through both changes.
  const ColliderId gun = w.CreateCollider(hull, Box(Vector3(0.5f), 0, Vector3(5, 0, 0)));
  EXPECT_EQ(struckAt(5), gun);
  EXPECT_EQ(struckAt(-2), turret);
  w.DestroyCollider(turret);
  EXPECT_EQ(struckAt(-2), ColliderId{});
  EXPECT_EQ(struckAt(5), gun);
  for (BodyType type : {BodyType::Dynamic, BodyType::Static, BodyType::Kinematic}) {
    w.SetType(hull, type);
    EXPECT_EQ(struckAt(5), gun) << int(type);
    // A hit at x = 0 would mean that the offset was lost and the gun sits at the body's origin.
    EXPECT_EQ(struckAt(0), ColliderId{}) << int(type);
    EXPECT_NEAR(glm::length(w.position(hull)), 0, 1e-5f) << int(type);
  }
}

TEST(Query, TriggersAreNeverHit) {
  PhysicsWorld w;
  const BodyId zone = w.CreateBody(At(BodyType::Static, Vector3(0.0f)));
  // Spans z = -5 to 5, right across the ray's path to the wall, whose near face is at z = 19. The
  // overlap sphere further down lies wholly inside it and still finds nothing.
  ColliderSettings trigger = Box(Vector3(5));
  trigger.isTrigger = true;
  w.CreateCollider(zone, trigger);
  const BodyId wall = w.CreateBody(At(BodyType::Static, Vector3(0, 0, 20)));
  const ColliderId solid = w.CreateCollider(wall, Box(Vector3(5, 5, 1)));
  RayHit hit;
  ASSERT_TRUE(w.Raycast(Vector3(0, 0, -20), Vector3(0, 0, 1), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, solid);
  std::vector<ColliderId> found;
  EXPECT_EQ(w.OverlapSphere(Vector3(0.0f), 1, kAllLayers, found), 0);
}

TEST(Query, LinecastStopsAtItsEnd) {
  PhysicsWorld w;
  const BodyId b = w.CreateBody(At(BodyType::Static, Vector3(0, 0, 5)));
  w.CreateCollider(b, Box(Vector3(1)));
  RayHit hit;
  // The box face is at z = 4, so a line ending at 3.9 falls 0.1 short and one ending at 4.1
  // reaches it.
  EXPECT_FALSE(w.Linecast(Vector3(0.0f), Vector3(0, 0, 3.9f), kAllLayers, hit));
  ASSERT_TRUE(w.Linecast(Vector3(0.0f), Vector3(0, 0, 4.1f), kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  EXPECT_FALSE(w.Raycast(Vector3(0.0f), Vector3(0.0f), 10, kAllLayers, hit));  // no direction
}

TEST(Query, OverlapSphereReportsEachColliderOnceByMask) {
  PhysicsWorld w;
  const BodyId b = w.CreateBody(At(BodyType::Dynamic, Vector3(0.0f)));
  // The two shapes begin 1.5 m from the origin on either side. A sphere of radius 2 meets both and
  // one of 1.4 meets neither, although it lies within the bounds of the whole compound.
  const ColliderId a = w.CreateCollider(b, Sphere(0.5f, 3, Vector3(2, 0, 0)));
  const ColliderId c = w.CreateCollider(b, Box(Vector3(0.5f), 4, Vector3(-2, 0, 0)));
  const BodyId far = w.CreateBody(At(BodyType::Static, Vector3(10, 0, 0)));
  w.CreateCollider(far, Box(Vector3(0.5f), 3));
  std::vector<ColliderId> found;
  ASSERT_EQ(w.OverlapSphere(Vector3(0.0f), 2, kAllLayers, found), 2);
  // The order is part of the test: the colliders come back in the order they were created.
  EXPECT_EQ(found[0], a);
  EXPECT_EQ(found[1], c);
  ASSERT_EQ(w.OverlapSphere(Vector3(0.0f), 2, LayerBit(4), found), 1);
  EXPECT_EQ(found[0], c);
  EXPECT_EQ(w.OverlapSphere(Vector3(0.0f), 1.4f, kAllLayers, found), 0);  // gaps between
}

// A shell at 250 m/s looks 6.25 m ahead each 0.025 s step; a 0.1 m plate anywhere on its path
// is found by that look-ahead before the shell passes it.
class ThinPlate : public ::testing::TestWithParam<float> {};

TEST_P(ThinPlate, IsFoundByTheLookAheadRay) {
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  // The offsets run from 0 to 6.24, just short of one 6.25 m step, so the plate is tried at places
  // all along a step. An offset of 5.05 puts its face at 25.00, right where one look-ahead ends
  // and the next begins.
  const float plateZ = 20 + GetParam();
  const BodyId target = w.CreateBody(At(BodyType::Static, Vector3(0, 0, plateZ)));
  const ColliderId plate = w.CreateCollider(target, Box(Vector3(2, 2, 0.05f), 11));
  BodySettings s = At(BodyType::Dynamic, Vector3(0.0f), 0.5f);
  s.velocity = Vector3(0, 0, 250);
  const BodyId shell = w.CreateBody(s);
  w.CreateCollider(shell, Sphere(0.03f, 12));
  bool found = false;
  // The loop ends with the first find. Twenty steps would cover 125 m, far beyond the farthest
  // plate.
  for (int i = 0; i < 20 && !found; ++i) {
    const Vector3 v = w.velocity(shell);
    RayHit hit;
    // -21509 is ~21508, and 21508 = 16384 + 4096 + 1024 + 4, so bits 2, 10, 12 and 14 are clear.
    // That leaves out the shell's own sphere, in which the ray starts, and keeps the plate on 11.
    // The direction is the raw velocity and the length is given apart from it.
    if (w.Raycast(w.position(shell), v, glm::length(v) * w.fixedStep(), static_cast<LayerMask>(-21509), hit)) {
      EXPECT_EQ(hit.collider, plate);
      EXPECT_NEAR(hit.point.z, plateZ - 0.05f, 1e-3f);
      EXPECT_LE(w.position(shell).z, plateZ - 0.05f);  // found before passing it
      found = true;
    }
    // Steps after the cast, so the ray covers the stretch the shell is about to fly. Stepping
    // first would leave the opening stretch unsearched.
    w.Step();
  }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ThinPlate, ::testing::Values(0.0f, 0.01f, 1.3f, 3.1f, 5.05f, 6.2f, 6.24f));

TEST(Query, HeightFieldAndMeshAreHitAtTheirSurface) {
  PhysicsWorld w;
  auto field = std::make_shared<HeightFieldData>();
  field->columns = 5;
  field->rows = 4;
  field->cellSize = Vector2(2, 3);
  field->heights.assign(20, 0.0f);
  // Heights are stored row by row, at z * columns + x. With cells of 2 by 3 this sample is at
  // local (6, 6), and as the body marks the field's corner, the peak is at (106, 10 + 4, 6) in the
  // world.
  field->heights[2 * 5 + 3] = 4;  // sample x = 3, z = 2
  const BodyId terrain = w.CreateBody(At(BodyType::Static, Vector3(100, 10, 0)));
  ColliderSettings hf;
  hf.shape = HeightFieldShape{field};
  const ColliderId terrainCollider = w.CreateCollider(terrain, hf);
  RayHit hit;
  ASSERT_TRUE(w.Raycast(Vector3(106, 50, 6), Vector3(0, -1, 0), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, terrainCollider);
  EXPECT_NEAR(hit.point.y, 14, 1e-3f);
  ASSERT_TRUE(w.Raycast(Vector3(101, 50, 1), Vector3(0, -1, 0), 100, kAllLayers, hit));
  EXPECT_NEAR(hit.point.y, 10, 1e-3f);

  auto mesh = std::make_shared<TriangleMeshData>();
  mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // The order of the corners decides the facing. For 0, 2, 1 the edges are (10, 0, 10) and (10, 0,
  // 0), and their cross product points along +y.
  mesh->indices = {0, 2, 1, 0, 3, 2};  // faces up
  const BodyId floor = w.CreateBody(At(BodyType::Static, Vector3(0, 3, 0)));
  ColliderSettings tm;
  tm.shape = TriangleMeshShape{mesh};
  const ColliderId floorCollider = w.CreateCollider(floor, tm);
  ASSERT_TRUE(w.Raycast(Vector3(1, 10, 1), Vector3(0, -1, 0), 100, kAllLayers, hit));
  EXPECT_EQ(hit.collider, floorCollider);
  EXPECT_NEAR(hit.point.y, 3, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_FALSE(w.Raycast(Vector3(1, -10, 1), Vector3(0, 1, 0), 12, kAllLayers, hit));  // back faces
}

TEST(Query, BallRestsOnAHeightField) {
  PhysicsWorld w;
  auto field = std::make_shared<HeightFieldData>();
  field->columns = field->rows = 11;
  field->cellSize = Vector2(1.0f);
  field->heights.assign(121, 2.0f);
  // The body's position is the field's corner, so -5 centres the ten 1 m cells on the origin,
  // under the ball.
  const BodyId terrain = w.CreateBody(At(BodyType::Static, Vector3(-5, 0, -5)));
  ColliderSettings hf;
  hf.shape = HeightFieldShape{field};
  w.CreateCollider(terrain, hf);
  const BodyId ball = w.CreateBody(At(BodyType::Dynamic, Vector3(0, 4, 0)));
  w.CreateCollider(ball, Sphere(0.5f));
  // Three seconds, ample for a drop of 1.5 m and for coming to rest with the centre one radius
  // above height 2.
  test::StepN(w, 120);
  EXPECT_NEAR(w.position(ball).y, 2.5f, 0.03f);
}

TEST(Query, MalformedShapesAreRejectedWithTheirField) {
  PhysicsWorld w;
  const BodyId dyn = w.CreateBody(At(BodyType::Dynamic, Vector3(0.0f)));
  const BodyId stat = w.CreateBody(At(BodyType::Static, Vector3(0.0f)));
  auto mesh = std::make_shared<TriangleMeshData>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  mesh->indices = {0, 1, 2};
  // A copy, so that the sound mesh stays usable for the cases that must fail for another reason.
  auto broken = std::make_shared<TriangleMeshData>(*mesh);
  broken->indices = {0, 1, 7};
  auto field = std::make_shared<HeightFieldData>();
  field->columns = 3;
  field->rows = 3;
  // One short of the 3 * 3 = 9 that the sizes call for.
  field->heights.assign(8, 0.0f);
  // Each case has one thing wrong, and its message names that thing. The same mesh is refused on
  // the dynamic body for its body type and on the static one for being a trigger.
  const struct {
    BodyId body;
    ColliderSettings settings;
    const char* message;
  } cases[] = {
      {dyn, Sphere(0), "sphere radius"},
      {dyn, Box(Vector3(1, 0, 1)), "box half extents"},
      {dyn, [] { ColliderSettings c; c.shape = CapsuleShape{0.5f, 2, 3}; return c; }(), "capsule axis"},
      {dyn, [] { ColliderSettings c; c.shape = ConvexHullShape{{{0, 0, 0}, {1, 0, 0}}}; return c; }(), "at least 4 points"},
      {dyn, Sphere(1, 32), "layer must lie"},
      {dyn, [] { auto c = Sphere(1); c.scale = Vector3(1, 0, 1); return c; }(), "scale must be non-zero"},
      {stat, [&] { ColliderSettings c; c.shape = TriangleMeshShape{broken}; return c; }(), "refers to vertex 7"},
      {dyn, [&] { ColliderSettings c; c.shape = TriangleMeshShape{mesh}; return c; }(), "static or kinematic body"},
      {stat, [&] { ColliderSettings c; c.shape = HeightFieldShape{field}; return c; }(), "8 heights for 3 × 3"},
      {stat, [&] { ColliderSettings c; c.shape = TriangleMeshShape{mesh}; c.isTrigger = true; return c; }(), "cannot be a trigger"},
  };
  log::Capture capture;
  log::SetEchoToStderr(false);
  for (const auto& c : cases) {
    // Emptied for each case, so that a message left from an earlier one cannot satisfy the check.
    capture.Clear();
    EXPECT_FALSE(w.CreateCollider(c.body, c.settings)) << c.message;
    EXPECT_TRUE(capture.Contains(c.message)) << c.message;
  }
  log::SetEchoToStderr(true);
  // A refused collider must leave no trace on its body.
  EXPECT_TRUE(w.colliders(dyn).empty());
  EXPECT_TRUE(w.colliders(stat).empty());
}

}  // namespace
}  // namespace tb
