// Contacts of each step as data: collision enter/exit with points and normals, trigger
// enter/stay/exit, per-collider layers inside compounds, and removal mid-contact.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "PhysicsTestUtil.h"

namespace tb {
namespace {

using test::At;
using test::Box;
using test::Sphere;

bool Involves(const CollisionEvent& e, ColliderId x, ColliderId y) {
  return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

TEST(Contact, CollisionEnterCarriesPointsAndNormalsOnce) {
  PhysicsWorld w;
  const BodyId ground = test::Ground(w, 0);
  const ColliderId groundCollider = w.colliders(ground)[0];
  const BodyId ball = w.CreateBody(At(BodyType::Dynamic, Vector3(0, 2, 0)));
  const ColliderId ballCollider = w.CreateCollider(ball, Sphere(0.5f));
  int enters = 0;
  for (int i = 0; i < 80; ++i) {
    w.Step();
    const ContactEvents& ev = w.contactEvents();
    for (const CollisionEvent& e : ev.collisionEnters) {
      ASSERT_TRUE(Involves(e, ballCollider, groundCollider));
      ++enters;
      ASSERT_GE(e.pointCount, 1u);
      const ContactPointData& p = ev.points[e.firstPoint];
      // The normal points from b towards a.
      const float up = e.a == ballCollider ? 1.0f : -1.0f;
      EXPECT_NEAR(p.normal.y, up, 1e-3f);
      EXPECT_NEAR(p.point.y, 0, 0.05f);
      EXPECT_LT(e.relativeVelocity.y * up, -1.0f);  // the ball was falling onto the ground
      EXPECT_EQ(e.bodyA, e.a == ballCollider ? ball : ground);
    }
  }
  EXPECT_EQ(enters, 1);
  // Lifted away: one exit.
  w.SetPose(ball, Vector3(0, 5, 0), kIdentity);
  w.SetUseGravity(ball, false);
  w.SetVelocity(ball, Vector3(0.0f));
  w.Step();
  ASSERT_EQ(w.contactEvents().collisionExits.size(), 1u);
  EXPECT_TRUE(Involves(w.contactEvents().collisionExits[0], ballCollider, groundCollider));
}

// A rolling ball crosses a trigger zone: one enter, stays on every step inside, one exit.
TEST(Contact, TriggerEnterStayExitInOrder) {
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  const BodyId zone = w.CreateBody(At(BodyType::Static, Vector3(0, 0, 5)));
  ColliderSettings trigger = Box(Vector3(2, 2, 1));
  trigger.isTrigger = true;
  const ColliderId zoneCollider = w.CreateCollider(zone, trigger);
  BodySettings s = At(BodyType::Dynamic, Vector3(0.0f));
  s.velocity = Vector3(0, 0, 4);
  const BodyId ball = w.CreateBody(s);
  const ColliderId ballCollider = w.CreateCollider(ball, Sphere(0.5f));
  std::string sequence;
  for (int i = 0; i < 100; ++i) {
    w.Step();
    for (const TriggerEvent& e : w.contactEvents().triggers) {
      EXPECT_EQ(e.a, zoneCollider);
      EXPECT_EQ(e.b, ballCollider);
      EXPECT_EQ(e.bodyB, ball);
      sequence += e.phase == TriggerPhase::Enter ? 'E' : (e.phase == TriggerPhase::Stay ? 's' : 'X');
    }
  }
  // The ball (1 m across) crosses the 2 m zone at 4 m/s: about 3 m, 0.75 s, 30 steps.
  ASSERT_GE(sequence.size(), 20u);
  EXPECT_EQ(sequence.front(), 'E');
  EXPECT_EQ(sequence.back(), 'X');
  EXPECT_EQ(sequence.substr(1, sequence.size() - 2), std::string(sequence.size() - 2, 's'));
  // The trigger did not stop the ball.
  EXPECT_NEAR(w.velocity(ball).z, 4, 1e-4f);
}

// A trigger carried by a moving body finds static colliders; its layer decides.
TEST(Contact, TriggerOnAMovingBodyHonoursLayers) {
  for (int triggerLayer : {14, 3}) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    test::ApplyGameLayerMatrix(w);
    const BodyId wall = w.CreateBody(At(BodyType::Static, Vector3(0, 0, 5)));
    const ColliderId wallCollider = w.CreateCollider(wall, Box(Vector3(2, 2, 0.5f), 3));
    BodySettings s = At(BodyType::Dynamic, Vector3(0.0f));
    s.velocity = Vector3(0, 0, 3);
    const BodyId carrier = w.CreateBody(s);
    w.CreateCollider(carrier, Sphere(0.2f, 10));  // its solid part meets nothing
    ColliderSettings sensor = Box(Vector3(1, 0.5f, 0.5f), triggerLayer, Vector3(0, 0, 0.5f));
    sensor.isTrigger = true;
    const ColliderId sensorCollider = w.CreateCollider(carrier, sensor);
    std::string sequence;
    for (int i = 0; i < 120; ++i) {
      w.Step();
      for (const TriggerEvent& e : w.contactEvents().triggers) {
        EXPECT_EQ(e.a, sensorCollider);
        EXPECT_EQ(e.b, wallCollider);
        if (e.phase != TriggerPhase::Stay) sequence += e.phase == TriggerPhase::Enter ? 'E' : 'X';
      }
    }
    EXPECT_EQ(sequence, triggerLayer == 3 ? "EX" : "") << "trigger layer " << triggerLayer;
    EXPECT_GT(w.position(carrier).z, 8);  // passed through the wall
  }
}

// Inside one compound the armour box (13) ignores the ground (0) while the hull box (11) rests
// on it: the body sits on its hull box and only that pair touches.
TEST(Contact, LayersApplyPerChildInsideACompound) {
  PhysicsWorld w;
  test::ApplyGameLayerMatrix(w);
  const BodyId ground = test::Ground(w, 0, 0);
  const ColliderId groundCollider = w.colliders(ground)[0];
  BodySettings s = At(BodyType::Dynamic, Vector3(0, 1.5f, 0), 2000);
  s.constraints = kFreezeRotation;
  const BodyId hull = w.CreateBody(s);
  const ColliderId hullBox = w.CreateCollider(hull, Box(Vector3(0.5f), 11, Vector3(1, 0, 0)));
  const ColliderId armour = w.CreateCollider(hull, Box(Vector3(0.5f), 13, Vector3(-1, -0.3f, 0)));
  bool hullTouched = false;
  for (int i = 0; i < 80; ++i) {
    w.Step();
    for (const CollisionEvent& e : w.contactEvents().collisionEnters) {
      EXPECT_FALSE(Involves(e, armour, groundCollider));
      if (Involves(e, hullBox, groundCollider)) hullTouched = true;
    }
  }
  EXPECT_TRUE(hullTouched);
  EXPECT_NEAR(w.position(hull).y, 0.5f, 0.05f);  // on the hull box, armour sunk 0.3 m

  // A shell (12) does strike the armour child of the same compound.
  BodySettings shellSettings = At(BodyType::Dynamic, Vector3(-1, 0.2f, -5), 1);
  shellSettings.useGravity = false;
  shellSettings.velocity = Vector3(0, 0, 20);
  const BodyId shell = w.CreateBody(shellSettings);
  const ColliderId shellCollider = w.CreateCollider(shell, Sphere(0.1f, 12));
  bool armourStruck = false;
  for (int i = 0; i < 20; ++i) {
    w.Step();
    for (const CollisionEvent& e : w.contactEvents().collisionEnters)
      if (Involves(e, shellCollider, armour)) armourStruck = true;
  }
  EXPECT_TRUE(armourStruck);
  EXPECT_LT(w.position(shell).z, -0.4f);
}

// Two compounds: wheel children (9) of one pass the hull child (11) of the other; their hull
// children collide.
TEST(Contact, LayersApplyBetweenChildrenOfTwoCompounds) {
  PhysicsWorld w;
  w.SetGravity(Vector3(0.0f));
  test::ApplyGameLayerMatrix(w);
  auto tank = [&](float x, float vx) {
    BodySettings s = At(BodyType::Dynamic, Vector3(x, 0, 0), 100);
    s.velocity = Vector3(vx, 0, 0);
    s.constraints = kFreezeRotation;
    const BodyId b = w.CreateBody(s);
    const ColliderId hullChild = w.CreateCollider(b, Box(Vector3(0.5f), 11, Vector3(0, 2, 0)));
    const ColliderId wheelChild = w.CreateCollider(b, Sphere(0.5f, 9, Vector3(0.0f)));
    return std::tuple{b, hullChild, wheelChild};
  };
  auto [left, leftHull, leftWheel] = tank(-3, 4);
  (void)left;
  (void)leftWheel;
  // The right one's wheel sits at hull height of the left one, so left hull meets right wheel first.
  BodySettings s = At(BodyType::Dynamic, Vector3(3, 0, 0), 100);
  s.constraints = kFreezeRotation;
  const BodyId right = w.CreateBody(s);
  const ColliderId rightWheel = w.CreateCollider(right, Sphere(0.5f, 9, Vector3(0, 2, 0)));
  const ColliderId rightHull = w.CreateCollider(right, Box(Vector3(0.5f), 11, Vector3(2.5f, 2, 0)));
  bool wheelHull = false, hullHull = false;
  for (int i = 0; i < 120; ++i) {
    w.Step();
    for (const CollisionEvent& e : w.contactEvents().collisionEnters) {
      if (Involves(e, leftHull, rightWheel)) wheelHull = true;
      if (Involves(e, leftHull, rightHull)) hullHull = true;
    }
  }
  EXPECT_FALSE(wheelHull);
  EXPECT_TRUE(hullHull);
  EXPECT_GT(w.velocity(right).x, 0.5f);  // pushed by the hull contact
}

// Destroying a body in the middle of a contact raises no exit for its colliders, and events
// already read keep their (now stale) handles.
TEST(Contact, DestroyedMidContactRaisesNothingMore) {
  PhysicsWorld w;
  const BodyId zone = w.CreateBody(At(BodyType::Static, Vector3(0.0f)));
  ColliderSettings trigger = Box(Vector3(3));
  trigger.isTrigger = true;
  w.CreateCollider(zone, trigger);
  test::Ground(w, -3);
  const BodyId a = w.CreateBody(At(BodyType::Dynamic, Vector3(0.0f)));
  const ColliderId ac = w.CreateCollider(a, Sphere(0.5f));
  const BodyId b = w.CreateBody(At(BodyType::Dynamic, Vector3(1.5f, 0, 0)));
  const ColliderId bc = w.CreateCollider(b, Sphere(0.5f));
  w.Step();
  ASSERT_EQ(w.contactEvents().triggers.size(), 2u);
  // A reader destroys a body while walking the events.
  for (const TriggerEvent& e : w.contactEvents().triggers)
    if (e.b == ac && w.IsValid(e.bodyB)) w.DestroyBody(e.bodyB);
  EXPECT_FALSE(w.IsValid(ac));
  for (int i = 0; i < 10; ++i) {
    w.Step();
    for (const TriggerEvent& e : w.contactEvents().triggers) {
      EXPECT_NE(e.b, ac);
      EXPECT_EQ(e.b, bc);
      EXPECT_EQ(e.phase, TriggerPhase::Stay);
    }
  }
  w.DestroyCollider(bc);
  w.Step();
  EXPECT_TRUE(w.contactEvents().triggers.empty());
}

TEST(Contact, FrictionIsTheAverageOfBothColliders) {
  auto slide = [](float friction) {
    PhysicsWorld w;
    const BodyId ground = w.CreateBody(At(BodyType::Static, Vector3(0, -0.5f, 0)));
    ColliderSettings g = Box(Vector3(50, 0.5f, 50));
    g.friction = 0;
    w.CreateCollider(ground, g);
    BodySettings s = At(BodyType::Dynamic, Vector3(0, 0.5f, 0));
    s.velocity = Vector3(5, 0, 0);
    s.constraints = kFreezeRotation;
    const BodyId box = w.CreateBody(s);
    ColliderSettings c = Box(Vector3(0.5f));
    c.friction = friction;
    w.CreateCollider(box, c);
    test::StepN(w, 40);
    return w.velocity(box).x;
  };
  EXPECT_NEAR(slide(0), 5, 0.05f);
  // Combined 0.5: deceleration 0.5 g, 5 m/s is gone after about 1 s.
  EXPECT_LT(slide(1), 0.5f);
}

// Whatever starts below a height field's surface (a sphere or a box whose centre is under a
// triangle, on a slope or a ridge) is pushed out on top of it, never further down.
TEST(Contact, ShapesSunkIntoAHeightFieldComeOutOnTop) {
  struct Case {
    const char* name;
    float slope;   // rise per metre along z
    float ridge;   // height of a ridge along x = 0 (a fold between triangles)
    bool box;
  } cases[] = {{"level", 0, 0, false}, {"slope", 0.2f, 0, false}, {"ridge", 0, 0.6f, false}, {"box", 0.1f, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    auto field = std::make_shared<HeightFieldData>();
    field->columns = field->rows = 41;
    field->cellSize = Vector2(1.0f);
    auto height = [&](float x, float z) { return c.slope * z + c.ridge * std::max(0.0f, 1 - std::fabs(x)); };
    for (int z = 0; z < 41; ++z)
      for (int x = 0; x < 41; ++x) field->heights.push_back(height(float(x - 20), float(z - 20)));
    const BodyId ground = w.CreateBody(At(BodyType::Static, Vector3(-20, 0, -20)));
    ColliderSettings hf;
    hf.shape = HeightFieldShape{field};
    w.CreateCollider(ground, hf);
    // 0.5 m shapes started 0.3 m under the surface.
    const BodyId body = w.CreateBody(At(BodyType::Dynamic, Vector3(0.3f, height(0.3f, 0.3f) - 0.3f, 0.3f), 100));
    w.CreateCollider(body, c.box ? Box(Vector3(0.5f)) : Sphere(0.5f));
    for (int i = 0; i < 80; ++i) w.Step();
    const Vector3 p = w.position(body);
    EXPECT_GT(p.y - height(p.x, p.z), 0.4f) << "the centre stays under the surface";
    EXPECT_LT(p.y - height(p.x, p.z), 1.0f) << "thrown off the ground";
  }
}

}  // namespace
}  // namespace tb
