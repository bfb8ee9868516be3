// The component layer: rigid bodies and colliders on scene objects, the PhysicsSystem in the
// frame, contact hooks, the Physics queries and hinges.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "support/WorldFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace tb {

// Records the contact hooks its object receives, as "Enter:Other" etc.
class ContactRecorder : public Component {
  TB_COMPONENT(ContactRecorder, Component)
 public:
  void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
  void OnTriggerStay(Collider& other) override { Note("Stay", other); }
  void OnTriggerExit(Collider& other) override { Note("Exit", other); }
  // Goes through Note first, then copies the contact points into a vector of the recorder's own,
  // so a test can read them once the step is over.
  void OnCollisionEnter(const Collision& c) override {
    Note("Hit", *c.collider);
    lastCollision = c;
    lastContacts.assign(c.contacts.begin(), c.contacts.end());
    if (destroyOnContact) Destroy(&gameObject());
  }
  // Shared by all four hooks. The entry goes to events, then to the journal, and Destroy comes
  // last, so the hook that removes the object is itself on record.
  void Note(const char* what, Collider& other) {
    events.push_back(std::string(what) + ":" + other.gameObject().name());
    if (journal) journal->push_back(events.back());
    if (destroyOnContact) Destroy(&gameObject());
  }
  // Compares whole strings, so "Enter:Shell" does not count "Enter:Shell2" or "Exit:Shell".
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

  // In the order received; goes away with the component, so a test that removes the recorder's
  // object must read a journal instead.
  std::vector<std::string> events;
  Collision lastCollision;
  std::vector<ContactPoint> lastContacts;
  // Makes the first hook of any kind ask for the removal of the recorder's own object, from inside
  // the delivery of the step's contacts.
  bool destroyOnContact = false;
  std::vector<std::string>* journal = nullptr;  // a copy of the events that outlives the recorder
};
TB_DEFINE_COMPONENT(ContactRecorder)

namespace {

// Installs the physics system in the fixture's world before a test body runs, so components added
// by the tests find it there. One step is 0.025 s, which the expected positions and speeds below
// are worked out from.
class PhysicsSystemTest : public test::WorldFixture {
 protected:
  PhysicsSystemTest() : system_(PhysicsSystem::Install(world())) {}

  // A slab 1 m thick with its upper face at y = top: for top = 0 the centre is at -0.5. It has no
  // Rigidbody, so it is static. SetSize takes full lengths, unlike the half extents of test::Box.
  GameObject* Ground(float top = 0, int layer = 0) {
    GameObject* g = Make("Ground");
    g->SetLayer(layer);
    g->transform().SetPosition(Vector3(0, top - 0.5f, 0));
    g->AddComponent<BoxCollider>()->SetSize(Vector3(100, 1, 100));
    return g;
  }
  // A dynamic sphere under gravity; tests that want it to float switch gravity off afterwards.
  GameObject* Ball(const char* name, Vector3 at, float radius = 0.5f) {
    GameObject* b = Make(name);
    b->transform().SetPosition(at);
    b->AddComponent<Rigidbody>();
    b->AddComponent<SphereCollider>()->SetRadius(radius);
    return b;
  }

  PhysicsSystem& system_;
};

// The ball drops 2.5 m until its 0.5 m radius meets the ground at y = 0. That takes about 0.7 s,
// so two seconds leave it time to settle with its centre at 0.5. The counts are one body (the
// ball's) and two colliders (ball and ground).
TEST_F(PhysicsSystemTest, BodyNodeFollowsTheSimulation) {
  Ground();
  GameObject* ball = Ball("Ball", Vector3(0, 3, 0));
  StepSeconds(2);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(system_.rigidbodyCount(), 1u);
  EXPECT_EQ(system_.colliderCount(), 2u);
}

TEST_F(PhysicsSystemTest, ColliderAddedBeforeItsRigidbodyJoinsIt) {
  GameObject* crate = Make("Crate");
  crate->transform().SetPosition(Vector3(0, 5, 0));
  auto* box = crate->AddComponent<BoxCollider>();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);  // static for now
  auto* rb = crate->AddComponent<Rigidbody>();
  EXPECT_EQ(box->attachedRigidbody(), rb);
  // Ten steps are 0.25 s, a fall of about 0.3 m from y = 5, well past the 4.9 checked.
  Step(10);
  EXPECT_LT(crate->transform().position().y, 4.9f);  // falls
  // Without its rigid body it is static again, where it was left.
  Destroy(rb);
  Step(1);  // removed at the end of the frame
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // Read only after the step that removed the body, since the crate still falls during that step.
  const float y = crate->transform().position().y;
  Step(10);
  // Exact equality is meant: a static collider's node must not be written by the simulation at
  // all, not even by a rounding error.
  EXPECT_EQ(crate->transform().position().y, y);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 20, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, box);
}

// The jump replaces the position the simulation had reached, but not the velocity: the next step
// carries on from the new place at 1 m/s, so x ends at 50 + 1 * 0.025. With gravity off, y stays
// at the 10 that was set.
TEST_F(PhysicsSystemTest, NodeMovedByCodeMovesItsBodyAndKeepsTheVelocity) {
  GameObject* ball = Ball("Ball", Vector3(0, 100, 0));
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity(Vector3(1, 0, 0));
  Step(4);
  ball->transform().SetPosition(Vector3(50, 10, 0));
  Step(1);
  EXPECT_NEAR(ball->transform().position().x, 50 + 0.025f, 1e-3f);
  EXPECT_NEAR(rb->position().y, 10, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
}

// The body sits on the hull, two levels above the barrel's collider. A collider must find the body
// up its chain of parents, and turning a node in between must move the collider within the body.
TEST_F(PhysicsSystemTest, ChildCollidersJoinTheBodyAndFollowTheirNodes) {
  GameObject* hull = Make("Hull");
  hull->transform().SetPosition(Vector3(0, 10, 0));
  auto* rb = hull->AddComponent<Rigidbody>();
  // Kinematic, so gravity leaves the hull at y = 10 and the heights below hold.
  rb->SetIsKinematic(true);
  auto* hullBox = hull->AddComponent<BoxCollider>();
  hullBox->SetSize(Vector3(3, 1, 6));
  GameObject* turret = Make("Turret", hull);
  turret->transform().SetLocalPosition(Vector3(0, 1, 0));
  GameObject* barrel = Make("Barrel", turret);
  barrel->transform().SetLocalPosition(Vector3(0, 0, 2));
  auto* barrelBox = barrel->AddComponent<BoxCollider>();
  barrelBox->SetSize(Vector3(0.2f, 0.2f, 2));
  EXPECT_EQ(barrelBox->attachedRigidbody(), rb);

  RaycastHit hit;
  // At z = 2 both boxes lie under the ray. The barrel's node is at y = 10 + 1 and its box is 0.2
  // high, so its top at 11.1 is met before the hull's at 10.5. The hit names the barrel's
  // transform but the hull's rigid body.
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 20, 2), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, barrelBox);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.transform, &barrel->transform());
  EXPECT_NEAR(hit.point.y, 11.1f, 1e-3f);

  // The turret turns a quarter to the right: the barrel now points along +x.
  turret->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
  Step(1);
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 20, 2), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, hullBox);  // the barrel has left
  // After the turn the barrel's centre is at x = 2. The hull reaches only to x = 1.5, so nothing
  // but the barrel can be hit here.
  ASSERT_TRUE(Physics::Raycast(Vector3(2, 20, 0), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, barrelBox);
  // The hull box is still there.
  ASSERT_TRUE(Physics::Raycast(Vector3(1, 20, -2), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, hullBox);
}

// A collider changes bodies while the simulation runs: the turret's box starts as part of the
// hull's body and must move to the turret's own as soon as that is added, without disturbing the
// hull. The turret is then hung under the tank, so it no longer follows the hull's node.
TEST_F(PhysicsSystemTest, TurretThrownOffGetsABodyOfItsOwn) {
  Ground();
  GameObject* tank = Make("Tank");
  GameObject* hull = Make("Hull", tank);
  hull->transform().SetPosition(Vector3(0, 0.5f, 0));
  auto* hullBody = hull->AddComponent<Rigidbody>();
  hullBody->SetMass(2000);
  hull->AddComponent<BoxCollider>()->SetSize(Vector3(3, 1, 6));
  GameObject* turret = Make("Turret", hull);
  turret->transform().SetLocalPosition(Vector3(0, 1, 0));
  auto* turretBox = turret->AddComponent<BoxCollider>();
  turretBox->SetSize(Vector3(2, 1, 2));
  // Lets the hull come to rest first, so that any movement found later is due to the separation.
  StepSeconds(1);
  EXPECT_EQ(turretBox->attachedRigidbody(), hullBody);
  const Vector3 hullBefore = hull->transform().position();

  auto* turretBody = turret->AddComponent<Rigidbody>();
  turretBody->SetMass(100);
  EXPECT_EQ(turretBox->attachedRigidbody(), turretBody);
  // The impulse acts 1 m off the centre in x and z, so it turns the turret as well as lifting it.
  // The turret's box already belongs to the new body here, so the hull gets none of it.
  turretBody->AddForceAtPosition(turret->transform().up() * 1200.0f, turret->transform().position() + Vector3(1, 0, 1),
                                 ForceMode::Impulse);
  turret->transform().SetParent(&tank->transform());
  Step(1);
  EXPECT_NEAR(turretBody->velocity().y, 12 - 9.81f * 0.025f, 0.01f);  // 1200 N·s on 100 kg, less gravity
  // Eight steps in all, 0.2 s: from y = 1.5 at nearly 12 m/s the turret gains about 2.2 m and
  // reaches some 3.7.
  Step(7);
  EXPECT_GT(turret->transform().position().y, 3.5f);  // flying up, turning
  EXPECT_GT(glm::length(turretBody->angularVelocity()), 0.1f);
  EXPECT_NEAR(glm::length(hull->transform().position() - hullBefore), 0, 0.01f);  // the hull stays
  EXPECT_LT(glm::length(hullBody->velocity()), 0.05f);
  // At 12 m/s the flight up and down lasts about 2.4 s, so four seconds include the landing and
  // time to settle. The bound of 1.6 also allows for a turret lying on the hull, where its centre
  // would be at 1.5.
  StepSeconds(4);
  EXPECT_LT(turret->transform().position().y, 1.6f);  // came down again and rests
  EXPECT_LT(glm::length(turretBody->velocity()), 0.05f);
}

TEST_F(PhysicsSystemTest, StaticCollidersAreStaticObjects) {
  GameObject* wall = Make("Wall");
  wall->transform().SetPosition(Vector3(0, 0, 10));
  auto* box = wall->AddComponent<BoxCollider>();
  box->SetSize(Vector3(4, 4, 1));
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  RaycastHit hit;
  // The wall is 1 m thick, so its near face is half a metre before its centre: 10 - 0.5 = 9.5. The
  // later distances follow in the same way.
  ASSERT_TRUE(Physics::Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // Moved by code: it is found at its new place after the next step, or at once when asked.
  wall->transform().SetPosition(Vector3(0, 0, 20));
  Step(1);
  ASSERT_TRUE(Physics::Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
  wall->transform().SetPosition(Vector3(0, 0, 30));
  // Takes the place of a step: without it the query could still find the wall at z = 20.
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
  // Disabled, it is gone; enabled again, back.
  box->SetEnabled(false);
  // No step or sync in between: switching a collider off or on must show in the very next query.
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit));
  box->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit));
}

// The ball flies through the zone at 4 m/s, 0.1 m a step. The zone is 2 m deep, so the overlap
// lasts 20 steps or more, and three seconds take the ball 12 m, well out at the far side.
TEST_F(PhysicsSystemTest, TriggerHooksReachBothSidesInOrder) {
  GameObject* zone = Make("Zone");
  zone->transform().SetPosition(Vector3(0, 0, 5));
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->SetSize(Vector3(4, 4, 2));
  zoneBox->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactRecorder>();
  // The ball's collider sits on a child; its rigid body's object hears about it too.
  GameObject* ball = Make("Ball");
  auto* rb = ball->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity(Vector3(0, 0, 4));
  GameObject* shell = Make("Shell", ball);
  shell->AddComponent<SphereCollider>();
  auto* ballLog = ball->AddComponent<ContactRecorder>();
  auto* shellLog = shell->AddComponent<ContactRecorder>();
  StepSeconds(3);
  ASSERT_GE(zoneLog->events.size(), 10u);
  EXPECT_EQ(zoneLog->events.front(), "Enter:Shell");
  EXPECT_EQ(zoneLog->events.back(), "Exit:Shell");
  EXPECT_EQ(zoneLog->Count("Enter:Shell"), 1);
  EXPECT_EQ(zoneLog->Count("Exit:Shell"), 1);
  // Everything except the one enter and the one exit must be a stay; any other entry, such as a
  // second name, would break the sum.
  EXPECT_EQ(zoneLog->Count("Stay:Shell"), static_cast<int>(zoneLog->events.size()) - 2);
  EXPECT_EQ(ballLog->events.front(), "Enter:Zone");
  // The collider's own object and its rigid body's object hear the same events in the same order.
  // The zone has a single object, so it hears each event once, although two objects hear it on the
  // other side.
  EXPECT_EQ(ballLog->events, shellLog->events);
  EXPECT_EQ(ballLog->events.size(), zoneLog->events.size());
}

TEST_F(PhysicsSystemTest, CollisionEnterCarriesTheOtherColliderAndContacts) {
  GameObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactRecorder>();
  GameObject* ball = Ball("Ball", Vector3(0, 2, 0));
  auto* ballLog = ball->AddComponent<ContactRecorder>();
  StepSeconds(2);
  // The whole list is compared, not just a count: lying on the ground afterwards must not bring a
  // second enter.
  ASSERT_EQ(ballLog->events, std::vector<std::string>{"Hit:Ground"});
  ASSERT_EQ(groundLog->events, std::vector<std::string>{"Hit:Ball"});
  ASSERT_FALSE(ballLog->lastContacts.empty());
  // The normal is turned for each listener so that it points towards the object that hears the
  // hook; hence +1 for the ball here and -1 for the ground below.
  EXPECT_NEAR(ballLog->lastContacts[0].normal.y, 1, 1e-3f);  // from the ground towards the ball
  EXPECT_EQ(ballLog->lastContacts[0].thisCollider, ball->GetComponent<SphereCollider>());
  EXPECT_NEAR(groundLog->lastContacts[0].normal.y, -1, 1e-3f);
  // The rigid body in a Collision is that of the other side, so the static ground hears of the
  // ball's body while the ball gets null.
  EXPECT_EQ(groundLog->lastCollision.rigidbody, ball->GetComponent<Rigidbody>());
  EXPECT_EQ(ballLog->lastCollision.rigidbody, nullptr);
  // The ground's view: the ball came down on it; the ball's view: the ground came up.
  EXPECT_LT(groundLog->lastCollision.relativeVelocity.y, -1);
  EXPECT_GT(ballLog->lastCollision.relativeVelocity.y, 1);
}

// Destroys an object from inside its own hook while it has two contacts in the same step: it lies
// in the zone, and its surface meets the other ball's, 1 m away with two radii of 0.5.
TEST_F(PhysicsSystemTest, RemovedObjectMidContactHearsNothingMore) {
  GameObject* zone = Make("Zone");
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->SetSize(Vector3(6));
  zoneBox->SetIsTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactRecorder>();
  GameObject* doomed = Ball("Doomed", Vector3(0.0f));
  doomed->GetComponent<Rigidbody>()->SetUseGravity(false);
  auto* doomedLog = doomed->AddComponent<ContactRecorder>();
  doomedLog->destroyOnContact = true;
  std::vector<std::string> doomedHeard;
  doomedLog->journal = &doomedHeard;
  Ref<ContactRecorder> doomedRef(doomedLog);
  GameObject* other = Ball("Other", Vector3(1, 0, 0));
  other->GetComponent<Rigidbody>()->SetUseGravity(false);
  Step(1);
  EXPECT_FALSE(doomedRef);  // removed at the end of that frame
  // The zone, which stays, heard the exit as the ball went; the ball heard nothing after the
  // hook that removed it (not its touch of the other ball in the same step).
  EXPECT_EQ(zoneLog->Count("Enter:Doomed"), 1);
  EXPECT_EQ(zoneLog->Count("Exit:Doomed"), 1);
  // Compared as a whole list, so it also rules out that the removed ball hears its own exit.
  EXPECT_EQ(doomedHeard, std::vector<std::string>{"Enter:Zone"});
  StepSeconds(1);
  EXPECT_EQ(zoneLog->Count("Enter:Doomed"), 1);
  EXPECT_EQ(zoneLog->Count("Exit:Doomed"), 1);
  EXPECT_EQ(zoneLog->Count("Stay:Doomed"), 0);
  // The other ball stays in the zone for the 40 steps of the second, which shows that the removal
  // did not stop delivery for the pairs that remain.
  EXPECT_GT(zoneLog->Count("Stay:Other"), 30);
  EXPECT_EQ(doomedHeard.size(), 1u);
}

// A trigger box (2 m, on a child of a kinematic carrier, as an AI tank's hand) overlapping a
// floating ball by 0.1 m. Both sides keep what they hear, by frame, in journals that outlive them.
struct TriggerRig {
  GameObject* carrier = nullptr;
  GameObject* hand = nullptr;
  BoxCollider* handBox = nullptr;
  GameObject* visitor = nullptr;
  SphereCollider* visitorSphere = nullptr;
  // The recorders hold plain pointers to these two lists, so a rig must stay at one address once
  // its recorders are attached.
  std::vector<std::string> handHeard, visitorHeard;
};

// Builds rigs in which a trigger and a ball overlap, for tests that change one side and then
// compare what both sides heard.
class TriggerPairTest : public PhysicsSystemTest {
 protected:
  // Each rig 50 m from the last, so they never meet; the rigs (and journals) live as long as the test.
  TriggerRig& MakeRig(bool staticTrigger = false) {
    // Each rig is allocated by itself, so growing rigs_ moves the pointers but not the rigs, and
    // the journal pointers and returned references stay good.
    TriggerRig* rig = rigs_.emplace_back(std::make_unique<TriggerRig>()).get();
    // The new rig is already counted here, so the first stands at x = 50, the second at 100 and so
    // on.
    const Vector3 at(50.0f * float(rigs_.size()), 0, 0);
    rig->carrier = Make("Carrier");
    rig->carrier->transform().SetPosition(at);
    // A static trigger has no rigid body at all; the pair then depends on the visitor's body
    // alone.
    if (!staticTrigger) rig->carrier->AddComponent<Rigidbody>()->SetIsKinematic(true);
    rig->hand = Make("Hand", rig->carrier);
    rig->handBox = rig->hand->AddComponent<BoxCollider>();
    rig->handBox->SetSize(Vector3(2));
    rig->handBox->SetIsTrigger(true);
    rig->hand->AddComponent<ContactRecorder>()->journal = &rig->handHeard;
    // The box reaches to z = 1 and the ball, with its centre at 1.4 and radius 0.5, back to z =
    // 0.9: the 0.1 m overlap. Gravity is switched off below so that nothing but the case's change
    // can end it.
    rig->visitor = Ball("Visitor", at + Vector3(0, 0, 1.4f));
    rig->visitor->GetComponent<Rigidbody>()->SetUseGravity(false);
    rig->visitorSphere = rig->visitor->GetComponent<SphereCollider>();
    rig->visitor->AddComponent<ContactRecorder>()->journal = &rig->visitorHeard;
    return *rig;
  }
  std::vector<std::unique_ptr<TriggerRig>> rigs_;
};

// Like ContactRecorder::Count, but for a journal, which can still be read when the recorder is
// gone.
int CountOf(const std::vector<std::string>& heard, const std::string& what) {
  return static_cast<int>(std::count(heard.begin(), heard.end(), what));
}

// Whatever ends a pair, each side that stays hears one exit, both in the same frame, and nothing
// of the pair after it.
TEST_F(TriggerPairTest, EveryChangeThatEndsAPairDeliversOneExitToBothSides) {
  struct Case {
    const char* name;
    std::function<void(TriggerRig&)> change;
    // False for a side whose object is itself deactivated or removed by the change: it must hear
    // nothing, while the side that stays gets its exit.
    bool handHears = true, visitorHears = true;
    bool staticTrigger = false;
    // Zero for changes that show in the next step. One for the removed body: Destroy takes effect
    // at the end of the frame, so the pair still exists during frame 0 and is found missing in the
    // next.
    int frame = 0;  // the frame after the change in which the exits come
  };
  // The sizes are chosen to part the pair clearly. The box cut or scaled to 1 m ends at z = 0.5,
  // short of the ball's near side at 0.9; the ball shrunk to 0.05 begins at 1.35, beyond the box's
  // end at 1; the hand moved to -3 ends at -2. In the last four cases one side's object goes, so
  // only the other hears. With both the trigger and the visitor static, no pair is left, hence the
  // static rig for the removed body.
  const Case cases[] = {
      {"trigger resized", [](TriggerRig& r) { r.handBox->SetSize(Vector3(1)); }},
      {"trigger scaled by its node", [](TriggerRig& r) { r.hand->transform().SetLocalScale(Vector3(0.5f)); }},
      {"visitor reshaped", [](TriggerRig& r) { r.visitorSphere->SetRadius(0.05f); }},
      {"trigger moved away by its node", [](TriggerRig& r) { r.hand->transform().SetLocalPosition({0, 0, -3}); }},
      {"trigger disabled", [](TriggerRig& r) { r.handBox->SetEnabled(false); }},
      {"visitor's collider disabled", [](TriggerRig& r) { r.visitorSphere->SetEnabled(false); }},
      {"visitor moved to a layer the trigger ignores", [](TriggerRig& r) { r.visitor->SetLayer(20); }},
      {"trigger moved to a layer that ignores the visitor", [](TriggerRig& r) { r.hand->SetLayer(20); }},
      {"trigger turned into a solid", [](TriggerRig& r) { r.handBox->SetIsTrigger(false); }},
      {"visitor's body removed (static trigger)", [](TriggerRig& r) { Destroy(r.visitor->GetComponent<Rigidbody>()); },
       true, true, true, 1},
      {"visitor's object deactivated", [](TriggerRig& r) { r.visitor->SetActive(false); }, true, false},
      {"visitor removed", [](TriggerRig& r) { Destroy(r.visitor); }, true, false},
      {"trigger's object removed", [](TriggerRig& r) { Destroy(r.hand); }, false, true},
      {"trigger's carrier removed with it", [](TriggerRig& r) { Destroy(r.carrier); }, false, true},
  };
  // Needed by the two layer cases, which move one side to layer 20 and leave the other where it
  // was. It must stand before the loop and holds for all the cases.
  Physics::IgnoreLayerCollision(0, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TriggerRig* rig = &MakeRig(c.staticTrigger);
    Step(3);
    ASSERT_EQ(CountOf(rig->handHeard, "Enter:Visitor"), 1);
    ASSERT_EQ(CountOf(rig->visitorHeard, "Enter:Hand"), 1);
    // Three steps give one enter and two stays: the step that reports the enter reports no stay
    // for the same pair.
    ASSERT_EQ(CountOf(rig->handHeard, "Stay:Visitor"), 2);
    // Only what follows the change is judged, so the enter and stays of the setup are dropped.
    rig->handHeard.clear();
    rig->visitorHeard.clear();
    c.change(*rig);
    int handExit = -1, visitorExit = -1;
    // Goes on long after the expected frame, so that a late or second exit, or a new enter, would
    // be caught. The frame of the first exit is kept for each side, and -1 means none was heard.
    for (int f = 0; f < 20; ++f) {
      Step(1);
      if (handExit < 0 && CountOf(rig->handHeard, "Exit:Visitor") > 0) handExit = f;
      if (visitorExit < 0 && CountOf(rig->visitorHeard, "Exit:Hand") > 0) visitorExit = f;
    }
    EXPECT_EQ(CountOf(rig->handHeard, "Exit:Visitor"), c.handHears ? 1 : 0);
    EXPECT_EQ(CountOf(rig->visitorHeard, "Exit:Hand"), c.visitorHears ? 1 : 0);
    EXPECT_EQ(handExit, c.handHears ? c.frame : -1);
    EXPECT_EQ(visitorExit, c.visitorHears ? c.frame : -1);
    // The exit is the last the pair hears: stays until it (those of its frame before it), none after.
    for (const std::vector<std::string>* heard : {&rig->handHeard, &rig->visitorHeard}) {
      // A side that was removed may have heard nothing since the change, and back() must not be
      // called on an empty list.
      if (heard->empty()) continue;
      const std::string& last = heard->back();
      // A hit is allowed as the last entry for the trigger turned solid: the two still overlap, so
      // the trigger exit can be followed by a real collision.
      EXPECT_TRUE(last == "Exit:Visitor" || last == "Exit:Hand" || last.rfind("Hit:", 0) == 0) << last;
      EXPECT_EQ(std::count_if(heard->begin(), heard->end(), [](const std::string& e) { return e.rfind("Enter:", 0) == 0; }), 0);
    }
  }
}

// A collider rebuilt while it still overlaps (resized every frame, as a hand stretching with its
// tank's speed; its body or the other's removed) keeps its pair: a stay every step, no exit.
TEST_F(TriggerPairTest, RebuiltColliderThatStillOverlapsKeepsItsPair) {
  struct Case {
    const char* name;
    // Called before every step with the frame's number, so a case can change its collider each
    // time or act on frame 0 alone.
    std::function<void(TriggerRig&, int frame)> change;
  };
  // The growing cases start from the rig's own sizes and only get larger: the box goes from 2 to
  // 2.38 m, the ball's radius from 0.5 to 0.69. The overlap therefore never ends. In the last two
  // cases one side becomes static while the other keeps its body, which is enough to keep the
  // pair.
  const Case cases[] = {
      {"trigger resized every frame", [](TriggerRig& r, int f) { r.handBox->SetSize(Vector3(2.0f + 0.02f * float(f))); }},
      {"trigger scaled by its node every frame",
       [](TriggerRig& r, int f) { r.hand->transform().SetLocalScale({1, 1, 1.0f + 0.02f * float(f)}); }},
      {"visitor reshaped every frame", [](TriggerRig& r, int f) { r.visitorSphere->SetRadius(0.5f + 0.01f * float(f)); }},
      {"trigger's carrier body removed", [](TriggerRig& r, int f) {
         if (f == 0) Destroy(r.carrier->GetComponent<Rigidbody>());
       }},
      {"visitor's body removed", [](TriggerRig& r, int f) {
         if (f == 0) Destroy(r.visitor->GetComponent<Rigidbody>());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TriggerRig* rig = &MakeRig();
    // Uses up the enter and the first stay, so that the 20 steps below should bring stays alone.
    Step(2);
    rig->handHeard.clear();
    rig->visitorHeard.clear();
    for (int f = 0; f < 20; ++f) {
      c.change(*rig, f);
      Step(1);
    }
    // Exactly one stay per step. A rebuild that dropped the pair would show as an exit and a new
    // enter in place of a stay.
    EXPECT_EQ(rig->handHeard, std::vector<std::string>(20, "Stay:Visitor"));
    EXPECT_EQ(rig->visitorHeard, std::vector<std::string>(20, "Stay:Hand"));
  }
}

// Two different filters meet here. The layer matrix decides which layers collide, while a query
// goes by its own mask: layers 13 and 11 ignore each other, yet both can be hit by rays and
// overlaps.
TEST_F(PhysicsSystemTest, QueriesHonourObjectLayersAndLayerChanges) {
  test::ApplyGameLayerMatrix(system_.world());
  GameObject* armour = Make("Armour");
  armour->SetLayer(13);
  armour->transform().SetPosition(Vector3(0, 0, 5));
  armour->AddComponent<BoxCollider>();
  GameObject* hull = Make("Hull");
  hull->SetLayer(11);
  hull->transform().SetPosition(Vector3(0, 0, 10));
  hull->AddComponent<BoxCollider>();
  RaycastHit hit;
  // The armour stands in front of the hull, but the mask lets the ray pass through it.
  ASSERT_TRUE(Physics::Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit, 50, LayerBit(11)));
  EXPECT_EQ(hit.transform, &hull->transform());
  std::vector<RaycastHit> all;
  EXPECT_EQ(Physics::RaycastAll(Vector3(0.0f), Vector3(0, 0, 1), all), 2);
  EXPECT_EQ(all[0].transform, &armour->transform());
  EXPECT_FALSE(Physics::Linecast(Vector3(0.0f), Vector3(0, 0, 4), LayerBit(13)));
  EXPECT_TRUE(Physics::Linecast(Vector3(0.0f), Vector3(0, 0, 6), LayerBit(13)));
  // Both centres are 2.5 m from the sphere's, beyond its 2.1 m radius, so the boxes are found by
  // their extent and not by their positions.
  EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 0, 7.5f), 2.1f).size(), 2u);
  EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 0, 7.5f), 2.1f, LayerBit(13)).size(), 1u);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(13, 11));
  // Game code moves the hull to layer 2: it follows at the next step.
  hull->SetLayer(2);
  Step(1);
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Vector3(0, 0, 1), hit, 50, LayerBit(11)));
  EXPECT_EQ(Physics::RaycastAll(Vector3(0.0f), Vector3(0, 0, 1), all), 1);  // layer 2 is skipped by default
}

// The target is absolute and moves on by 0.1 m before each step, ending at x = 2. The ball has no
// gravity and no speed of its own, so it can leave x = 1.6 only by being pushed.
TEST_F(PhysicsSystemTest, KinematicMovePositionPushesAndItsNodeFollows) {
  GameObject* pusher = Make("Pusher");
  auto* rb = pusher->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  pusher->AddComponent<BoxCollider>();
  GameObject* ball = Ball("Ball", Vector3(1.6f, 0, 0));
  ball->GetComponent<Rigidbody>()->SetUseGravity(false);
  for (int i = 1; i <= 20; ++i) {
    rb->MovePosition(Vector3(0.1f * static_cast<float>(i), 0, 0));
    Step(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, 2.0f, 1e-4f);
  EXPECT_GT(ball->transform().position().x, 2.5f);
}

// There is no ground in this scene and the hull is kinematic, so the hinge alone keeps the wheel
// from falling.
TEST_F(PhysicsSystemTest, HingeJointHoldsAWheelOnItsAxle) {
  GameObject* hull = Make("Hull");
  hull->transform().SetPosition(Vector3(0, 5, 0));
  auto* hullBody = hull->AddComponent<Rigidbody>();
  hullBody->SetIsKinematic(true);
  hull->AddComponent<BoxCollider>()->SetSize(Vector3(1, 0.5f, 2));
  GameObject* wheel = Make("Wheel");
  wheel->SetLayer(9);
  wheel->transform().SetPosition(Vector3(1.5f, 5, 0));
  auto* wheelBody = wheel->AddComponent<Rigidbody>();
  wheelBody->SetMaxAngularVelocity(50);
  wheel->AddComponent<SphereCollider>();
  auto* hinge = wheel->AddComponent<HingeJoint>();
  hinge->SetConnectedBody(hullBody);
  hinge->SetAxis(Vector3(1, 0, 0));
  for (int i = 0; i < 40; ++i) {
    // Equal torque about x and y: the hinge must let the first spin the wheel about its axle and
    // take up the second, which the two angular velocities below check.
    wheelBody->AddTorque(Vector3(200, 200, 0));
    Step(1);
  }
  EXPECT_TRUE(hinge->physicsId());
  EXPECT_NEAR(glm::length(wheel->transform().position() - Vector3(1.5f, 5, 0)), 0, 0.01f);  // held up
  EXPECT_GT(wheelBody->angularVelocity().x, 5);
  EXPECT_NEAR(wheelBody->angularVelocity().y, 0, 0.1f);
  // Springs and limits change in place.
  hinge->SetSpring(true, 100, 10, 0);
  EXPECT_TRUE(hinge->useSpring());
  // Without its body the hinge goes, and comes back with it.
  wheelBody->SetEnabled(false);
  // Checked without a step: the joint must be gone as soon as the body is disabled. Enabling the
  // body again is given one step before the hinge is looked for.
  EXPECT_FALSE(system_.world().IsValid(hinge->physicsId()));
  wheelBody->SetEnabled(true);
  Step(1);
  EXPECT_TRUE(system_.world().IsValid(hinge->physicsId()));
  // With the hull's body gone for good, the wheel hangs on the world where it is.
  const JointId before = hinge->physicsId();
  Destroy(hullBody);
  // The hull's body goes at the end of the first of these frames; the others leave time for the
  // hinge to be made again.
  Step(3);
  EXPECT_TRUE(system_.world().IsValid(hinge->physicsId()));
  EXPECT_FALSE(hinge->physicsId() == before) << "made again without the hull";
  EXPECT_NEAR(wheel->transform().position().y, 5, 0.05f);
}

TEST_F(PhysicsSystemTest, SetupErrorsNameTheObjectAndLeaveTheColliderOut) {
  log::Capture capture;
  // The errors below are expected, so they are kept off stderr until the echo is restored further
  // down. The checks in between are all EXPECT, which go on after a failure, so the restoring line
  // is reached.
  log::SetEchoToStderr(false);
  GameObject* bad = Make("Bad");
  auto* sphere = bad->AddComponent<SphereCollider>();
  sphere->SetRadius(0);
  EXPECT_TRUE(capture.Contains("SphereCollider on Bad: radius must be > 0"));
  // A collider with a bad setting stays on its object without a physics id. The next valid setting
  // creates it at once, with no step in between.
  EXPECT_FALSE(sphere->physicsId());
  sphere->SetRadius(1);  // mended
  EXPECT_TRUE(sphere->physicsId());

  GameObject* body = Make("Lump");
  body->AddComponent<Rigidbody>();
  auto* mesh = body->AddComponent<MeshCollider>();
  auto data = std::make_shared<TriangleMeshData>();
  data->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  data->indices = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
  // Empties the capture so that the checks below cannot be met by messages from the sphere.
  capture.Clear();
  // A closed tetrahedron, but not marked convex, on a body that is neither static nor kinematic:
  // the mesh is refused until SetConvex below.
  mesh->SetMesh(data);
  EXPECT_TRUE(capture.Contains("Lump"));
  EXPECT_TRUE(capture.Contains("static or kinematic body"));
  EXPECT_FALSE(mesh->physicsId());
  mesh->SetConvex(true);  // a convex hull may move
  EXPECT_TRUE(mesh->physicsId());

  GameObject* named = Make("Named");
  auto* terrain = named->AddComponent<TerrainCollider>();
  capture.Clear();
  terrain->SetTerrainName("Hills");
  EXPECT_TRUE(capture.Contains("no height field named 'Hills'"));
  log::SetEchoToStderr(true);
  auto field = std::make_shared<HeightFieldData>();
  field->columns = field->rows = 3;
  field->heights.assign(9, 1.0f);
  // The provider holds its own share of the field and returns a null pointer for other names. That
  // null is spelled out as a pointer to const data so that both branches have one type.
  system_.SetHeightFieldProvider([field](std::string_view name) {
    return name == "Hills" ? field : std::shared_ptr<const HeightFieldData>();
  });
  // The same name as before: setting it again must repeat the lookup, now that a provider can
  // answer.
  terrain->SetTerrainName("Hills");
  EXPECT_TRUE(terrain->physicsId());
}

TEST_F(PhysicsSystemTest, StaticGroundTrianglesForTheNavigationMesh) {
  GameObject* floor = Make("Floor");
  floor->transform().SetPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(10, 1, 10));
  Ball("Ball", Vector3(0, 3, 0));  // not static: left out
  GameObject* hidden = Make("Hidden");
  hidden->SetLayer(5);
  hidden->AddComponent<BoxCollider>();
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  // Only the floor should come out: the ball has a body, and the hidden box is on layer 5, outside
  // the mask.
  system_.CollectStaticTriangles(floor->sceneId(), LayerBit(0), vertices, indices);
  // A box has 8 corners shared between its faces and 6 * 2 triangles of 3 indices each, 36. These
  // are ASSERTs because the loop below reads through the indices.
  ASSERT_EQ(vertices.size(), 8u);
  ASSERT_EQ(indices.size(), 36u);
  int up = 0;
  for (size_t t = 0; t < indices.size(); t += 3) {
    const Vector3 a = vertices[size_t(indices[t])], b = vertices[size_t(indices[t + 1])], c = vertices[size_t(indices[t + 2])];
    const Vector3 n = glm::normalize(glm::cross(b - a, c - a));
    // The triangle's middle as seen from the box's centre at y = -0.5. On a box, a normal that
    // points outwards has a positive dot product with it, which checks the winding of all 12
    // triangles.
    const Vector3 mid = (a + b + c) / 3.0f - Vector3(0, -0.5f, 0);
    EXPECT_GT(glm::dot(n, mid), 0) << "triangle " << t / 3 << " faces inwards";
    if (n.y > 0.99f) {
      ++up;
      // The floor's top: centre -0.5 plus half its height of 1 gives 0. The two triangles counted
      // are the halves of that face.
      EXPECT_NEAR(a.y, 0, 1e-5f);
    }
  }
  EXPECT_EQ(up, 2);
}

}  // namespace
}  // namespace tb
