/*
 * Checks how a tank's hub finds the hull, links itself to the parts, registers with the game
 * controller and hands the player's hull to the camera rig. Creating a tank only builds it; the
 * linking happens in the next Step, which leaves room to change hub fields first. Parts write each
 * message and start to the shared LinkJournal, so the order of its lines proves the order of
 * calls. Controller and rig are optional, and tests add them only where they matter.
 */
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "core/Tags.h"

namespace tb::test {
namespace {

using Hub = BattleFixture;
using Lines = std::vector<std::string>;

TEST_F(Hub, StartsBeforeItsPartsAndLinksEveryPartBeforeTheyStart) {
  TestTank t = MakeTank("Tank");
  t.hub->isPlayer = false;
  Step();
  // Both links come before either start. A part started too early would log "Start(unlinked)"
  // instead.
  EXPECT_EQ(LinkJournal(), (Lines{"Tank.hull.Get_ID_Script", "Tank.turret.Get_ID_Script", "Tank.hull.Start(linked)",
                                  "Tank.turret.Start(linked)"}));
  // The parts started with the values the spawner wrote after creating the tank.
  EXPECT_FALSE(t.hull->isPlayerSeenAtStart);
  EXPECT_EQ(t.hull->hub, t.hub);
  EXPECT_EQ(t.hub->bodyRigidbody, t.hullBody);
  EXPECT_EQ(t.hub->bodyTransform, &t.hullBody->transform());
  // No weapons, drive or AI on this tank; no controller and no rig in the scene either.
  EXPECT_TRUE(t.hub->aimingScript.handle() == ObjectHandle{});
  EXPECT_TRUE(t.hub->wheelControlScript.handle() == ObjectHandle{});
  EXPECT_TRUE(t.hub->fireSpawnScript.handle() == ObjectHandle{});
  EXPECT_TRUE(t.hub->aiScript.handle() == ObjectHandle{});
}

// The walk is A, Deep, B. Deep wins although B is nearer the root, where a search level by level
// would pick B.
TEST_F(Hub, TheHullIsTheFirstRigidBodyDepthFirst) {
  GameObject* root = Make("Tank");
  GameObject* a = Make("A", root);
  GameObject* deep = Make("Deep", a);
  Rigidbody* deepBody = deep->AddComponent<Rigidbody>();
  Make("B", root)->AddComponent<Rigidbody>();
  auto* hub = root->AddComponent<ID_Control_CS>();
  Step();
  EXPECT_EQ(hub->bodyRigidbody, deepBody);
  EXPECT_EQ(hub->bodyTransform, &deep->transform());

  // The search begins at the hub's own object, so its own body comes before a child's.
  GameObject* self = Make("SelfBodied");
  Rigidbody* own = self->AddComponent<Rigidbody>();
  Make("Child", self)->AddComponent<Rigidbody>();
  auto* selfHub = self->AddComponent<ID_Control_CS>();
  Step();
  EXPECT_EQ(selfHub->bodyRigidbody, own);
}

TEST_F(Hub, ATankWithoutRigidBodyIsNotLinked) {
  Game_Controller_CS* controller = MakeController();
  GameObject* root = Make("Broken");
  PartProbe* part = Make("Part", root)->AddComponent<PartProbe>();
  root->AddComponent<ID_Control_CS>();
  log::Capture capture;
  // The error is expected, so it is kept out of the test output; the capture still counts it.
  log::SetEchoToStderr(false);
  Step();
  log::SetEchoToStderr(true);
  EXPECT_EQ(capture.Count(log::Level::Error), 1);
  EXPECT_TRUE(capture.Contains("Broken"));
  // Without a hull the hub neither links its parts nor registers with the controller.
  EXPECT_FALSE(part->hub);
  EXPECT_TRUE(controller->idScriptsList.empty());
}

TEST_F(Hub, RegistersWithEveryComponentOfTheControllersObjectAndUnregistersWhenRemoved) {
  Game_Controller_CS* controller = MakeController();
  // Sits on the controller's object, so it shows that the registration message reaches other
  // components there as well.
  auto* neighbour = controllerObject_->AddComponent<ControllerNeighbour>();
  TestTank a = MakeTank("A");
  TestTank b = MakeTank("B", false);  // neither the player's nor computer-driven: still registered
  Step();
  ASSERT_EQ(controller->idScriptsList.size(), 2u);
  EXPECT_EQ(controller->idScriptsList[0], a.hub);
  EXPECT_EQ(controller->idScriptsList[1], b.hub);
  ASSERT_EQ(neighbour->received.size(), 2u);
  EXPECT_EQ(neighbour->received[1], b.hub);

  Destroy(a.root);
  Step();
  ASSERT_EQ(controller->idScriptsList.size(), 1u);
  EXPECT_EQ(controller->idScriptsList[0], b.hub);
  EXPECT_EQ(neighbour->removed, 1);
}

TEST_F(Hub, RegistryKeepsDuplicatesAndRemovesOneAtATime) {
  Game_Controller_CS* controller = MakeController();
  TestTank a = MakeTank("A");
  TestTank b = MakeTank("B");
  Step();
  // The list goes from A, B to A, B, A. Removing A takes the first one and leaves B, A.
  controller->Receive_ID_Script(a.hub);  // no duplicate check
  controller->Remove_ID(a.hub);          // the first occurrence goes
  ASSERT_EQ(controller->idScriptsList.size(), 2u);
  EXPECT_EQ(controller->idScriptsList[0], b.hub);
  EXPECT_EQ(controller->idScriptsList[1], a.hub);
  // No entry matches null, so the list keeps its two hubs.
  controller->Remove_ID(nullptr);
  EXPECT_EQ(controller->idScriptsList.size(), 2u);
}

TEST_F(Hub, ThePlayersHullIsFollowedByTheRigAndTheLastPlayerToStartWins) {
  Camera_Manager_CS* rig = Make("CameraRig")->AddComponent<Camera_Manager_CS>();
  MakeTank("Enemy", false);
  Step();
  // A tank that isn't the player's never calls the rig.
  EXPECT_EQ(rig->followCalls, 0);
  TestTank first = MakeTank("First");
  first.hub->cameraOffset = 2.5f;
  TestTank second = MakeTank("Second");
  Step();
  // Both player tanks call the rig in this one Step, and the later call replaces target and
  // offset. The first tank's 2.5 is gone, and the 3 comes from the second hub, whose cameraOffset
  // the test left alone.
  EXPECT_EQ(rig->followCalls, 2);
  EXPECT_EQ(rig->target, &second.hullBody->transform());
  EXPECT_FLOAT_EQ(rig->offset, 3);
}

TEST_F(Hub, DestructionTagsTheRootFinishAndTheWreckStaysRegistered) {
  Game_Controller_CS* controller = MakeController();
  TestTank t = MakeTank("Tank");
  Step();
  // A broadcast from the root reaches the hub there, which sets the tag, and then the parts below,
  // of which the turret answers last.
  t.root->BroadcastMessage(linkage::Destroyed_Linkage);
  EXPECT_EQ(t.root->tag(), tags::Finish);
  EXPECT_EQ(LinkJournal().back(), "Tank.turret.Destroyed_Linkage");
  EXPECT_EQ(controller->idScriptsList.size(), 1u);
  PressPause();
  Step();
  EXPECT_EQ(t.turret->pauses, (std::vector<bool>{true}));  // the wreck still hears "Pause"
}

}  // namespace
}  // namespace tb::test
