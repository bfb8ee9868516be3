/*
 * Runs the game controller through simulated frames and checks the global state it changes: time
 * settings, layer collisions, pause canvases, the cursor, the quit request and the pause messages
 * that reach tanks and the camera rig. A test sets up objects, queues input, calls Step so that
 * the input is processed, and then reads the result. Recorded pause lists show how often a part
 * was told, which the final paused flag alone can't show. The general settings are static and
 * outlive a test, so the fixture puts back the two that tests change.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "BattleFixture.h"
#include "core/General_Settings_CS.h"
#include "core/Layer_Settings_CS.h"
#include "platform/input/Cursor.h"
#include "platform/physics/Physics.h"
#include "platform/scenes/PrefabData.h"
#include "platform/scenes/SceneLoader.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

namespace tb::test {
namespace {

using Pauses = std::vector<bool>;

class GameController : public BattleFixture {
 protected:
  // Runs after a failed assertion too, so a test that turned one of these switches off can't
  // change the outcome of the next.
  ~GameController() override {
    General_Settings_CS::fixFrameRate = true;
    General_Settings_CS::allowInstantQuit = true;
  }
  // The release is only queued here and is processed by the next Step. A caller that checks at
  // once sees the effect of the press alone.
  void QuitKey() {
    input_->QueueKey(Key_Bindings_CS::quitKeyCode, true);
    Step();
    input_->QueueKey(Key_Bindings_CS::quitKeyCode, false);
  }
};

TEST_F(GameController, CreationSetsUpTheBattleFromTheScene) {
  // The three starting values differ from the expected ones (0.02 against 0.025, -1 against 40, 1
  // against 0), so leftovers can't satisfy the checks below. The expected physics step is one
  // frame at 40 per second: 1 / 40 = 0.025.
  Time::SetFixedDeltaTime(0.02f);
  Time::SetTargetFrameRate(-1);
  Time::SetVSyncCount(1);
  auto scene = nlohmann::json::parse(R"({"objects": [
    {"name": "GameController", "components": [{"type": "Game_Controller_CS",
        "pauseCanvases": ["PauseScreen", "PauseHelp"], "uselessObjectsOnMobiles": ["DesktopHelp"]}]},
    {"name": "PauseScreen", "components": [{"type": "Canvas"}]},
    {"name": "PauseHelp", "components": [{"type": "Canvas"}]},
    {"name": "DesktopHelp"}
  ]})");
  // The built objects are indexed in the order of the JSON list: 0 is the controller, 1 and 2 the
  // canvases, 3 the desktop help. The controller comes first and names objects listed after it, so
  // this also covers references to later objects.
  auto built = SceneLoader::BuildScene(scene, "creation.json");
  ASSERT_TRUE(built.ok()) << built.error();
  auto* controller = (*built)[0]->GetComponent<Game_Controller_CS>();
  EXPECT_EQ(Game_Controller_CS::instance, controller);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layer_Settings_CS::Armor_Collider_Layer, 0));
  EXPECT_FALSE(
      Physics::GetIgnoreLayerCollision(Layer_Settings_CS::Armor_Collider_Layer, Layer_Settings_CS::Bullet_Layer));
  EXPECT_EQ(Time::targetFrameRate(), 40);
  EXPECT_EQ(Time::vSyncCount(), 0);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.025f);
  EXPECT_FALSE((*built)[1]->GetComponent<Canvas>()->enabled());
  EXPECT_FALSE((*built)[2]->GetComponent<Canvas>()->enabled());
  // Held through a Ref because the object is destroyed during the Step; the Ref then tests false,
  // while a raw pointer would dangle.
  Ref<GameObject> desktopHelp = (*built)[3];
  Step();
  EXPECT_FALSE(desktopHelp);
}

TEST_F(GameController, WithoutAFixedFrameRateOnlyThePhysicsStepIsSet) {
  General_Settings_CS::fixFrameRate = false;
  Time::SetFixedDeltaTime(0.02f);
  Time::SetTargetFrameRate(-1);
  MakeController();
  // The target keeps the -1 set above, while the physics step still moves from 0.02 to 0.025.
  EXPECT_EQ(Time::targetFrameRate(), -1);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.025f);
}

TEST_F(GameController, CreatesTheTouchControlsOnceAtTheTemplatesPlace) {
  auto data = std::make_shared<PrefabData>(
      PrefabData{"TestTouchControls", "TestTouchControls.json", nlohmann::json::parse(R"({"name": "TestTouchControls",
      "position": [1, 2, 3], "components": [{"type": "Touch_Pad_Event_Listener_CS"}]})")});
  GameObject* host = Make("GameController");
  // The prefab must be assigned before the batch closes: the controls are looked up right after
  // EndBatch, with no Step in between, so the controller has acted on the field by then.
  world().BeginBatch();
  auto* controller = host->AddComponent<Game_Controller_CS>();
  controller->touchControlsPrefab = Prefab("TestTouchControls", data);
  world().EndBatch();
  GameObject* controls = world().FindObject("TestTouchControls");
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(controls->transform().parent(), nullptr);
  EXPECT_EQ(controls->transform().position(), Vector3(1, 2, 3));
  EXPECT_NE(controls->GetComponent<Touch_Pad_Event_Listener_CS>(), nullptr);
  // Further frames must not create the controls again, so the count stays at two.
  Step(3);
  EXPECT_EQ(world().FindObjectsOfType<Touch_Pad_Event_Listener_CS>().size(), 2u);  // the fixture's and this one
}

TEST_F(GameController, HoldingThePauseButtonPausesOnceAndAPressAfterReleaseResumes) {
  Game_Controller_CS* controller = MakeController();
  TestTank t = MakeTank("Tank");
  Step();
  PressPause();
  Step(5);
  EXPECT_TRUE(controller->isPaused);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  // The single entry is the real proof that holding pauses once. A toggle in each of the five
  // frames would also end paused, but would record true, false, true, false, true.
  EXPECT_EQ(t.hull->pauses, (Pauses{true}));
  EXPECT_EQ(t.turret->pauses, (Pauses{true}));
  ReleasePause();
  // Releasing only arms the button for the next press; the game stays paused.
  Step(2);
  EXPECT_TRUE(controller->isPaused);
  PressPause();
  Step();
  EXPECT_FALSE(controller->isPaused);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(t.hull->pauses, (Pauses{true, false}));
}

TEST_F(GameController, PauseIsIgnoredWhileNotAllowedAndTakesEffectWhenAllowedWithTheButtonStillHeld) {
  Game_Controller_CS* controller = MakeController();
  controller->allowPause = false;
  Step();
  PressPause();
  Step(3);
  EXPECT_FALSE(controller->isPaused);
  // The latch stays clear while pause is not allowed. That is why the button, still held, counts
  // as a new press as soon as pause is allowed.
  EXPECT_FALSE(controller->isPauseButtonDown);
  controller->allowPause = true;
  Step();
  EXPECT_TRUE(controller->isPaused);
  // Nor is the latch looked at while pause is not allowed: a release and a new press in that
  // time go unseen, so the button still held does not toggle again once pause is allowed.
  controller->allowPause = false;
  ReleasePause();
  Step();
  PressPause();
  Step();
  controller->allowPause = true;
  Step();
  EXPECT_TRUE(controller->isPaused);
  // This release happens while pause is allowed, so the Step sees it and clears the latch, and the
  // next press toggles again.
  ReleasePause();
  Step();
  PressPause();
  Step();
  EXPECT_FALSE(controller->isPaused);
}

TEST_F(GameController, PausingShowsThePauseScreensAndTellsTheRig) {
  GameObject* screen = Make("PauseScreen");
  Canvas* canvas = screen->AddComponent<Canvas>();
  GameObject* host = Make("GameController");
  world().BeginBatch();
  auto* controller = host->AddComponent<Game_Controller_CS>();
  controller->pauseCanvases = {canvas};
  world().EndBatch();
  GameObject* rigRoot = Make("CameraRig");
  Camera_Manager_CS* rig = rigRoot->AddComponent<Camera_Manager_CS>();
  // The probe sits on a child of the rig, which shows that the message goes down the hierarchy and
  // not just to the rig's own object.
  PartProbe* pivot = Make("Pivot", rigRoot)->AddComponent<PartProbe>();
  Step();
  EXPECT_FALSE(canvas->enabled());
  PressPause();
  Step();
  EXPECT_TRUE(canvas->enabled());
  EXPECT_EQ(rig->pauses, (Pauses{true}));
  EXPECT_EQ(pivot->pauses, (Pauses{true}));
  ReleasePause();
  Step();
  PressPause();
  Step();
  EXPECT_FALSE(canvas->enabled());
  EXPECT_EQ(rig->pauses, (Pauses{true, false}));
}

TEST_F(GameController, TheQuitKeyQuitsAlsoWhilePaused) {
  Game_Controller_CS* controller = MakeController();
  Step();
  PressPause();
  Step();
  ASSERT_TRUE(controller->isPaused);
  EXPECT_FALSE(world().quitRequested());
  // Time scale is 0 at this point, so the key has to be read in a way that doesn't depend on game
  // time passing.
  QuitKey();
  EXPECT_TRUE(world().quitRequested());
}

TEST_F(GameController, TheQuitKeyDoesNothingWhenInstantQuitIsOff) {
  General_Settings_CS::allowInstantQuit = false;
  MakeController();
  Step();
  QuitKey();
  input_->QueueKey("q", true);
  // This frame delivers the queued release of the quit key together with a press of q; neither
  // leads to a quit request.
  Step();
  EXPECT_FALSE(world().quitRequested());
}

TEST_F(GameController, ATankStartedWhilePausedIsRegisteredButNotToldUntilTheResume) {
  Game_Controller_CS* controller = MakeController();
  TestTank early = MakeTank("Early");
  Step();
  PressPause();
  Step();
  ReleasePause();
  // Created after the pause message went out, so its parts have missed it.
  TestTank late = MakeTank("Late");
  Step(3);
  EXPECT_EQ(controller->idScriptsList.size(), 2u);
  EXPECT_TRUE(late.hull->pauses.empty());
  EXPECT_TRUE(late.hull->enabled());
  EXPECT_GT(late.hull->updates, 0);  // its parts stay switched on
  EXPECT_FALSE(early.hull->enabled());
  PressPause();
  Step();
  // The resume goes to every registered hub, so a part can hear false without an earlier true.
  // Pause handlers must cope with that.
  EXPECT_EQ(late.hull->pauses, (Pauses{false}));
  EXPECT_EQ(early.hull->pauses, (Pauses{true, false}));
}

TEST_F(GameController, AHubRemovedWhilePausedLeavesTheRegistryAndHearsNoResume) {
  Game_Controller_CS* controller = MakeController();
  TestTank gone = MakeTank("Gone");
  TestTank kept = MakeTank("Kept");
  Step();
  PressPause();
  Step();
  ReleasePause();
  // Taken before the removal, so that the test can ask afterwards whether the part is gone.
  Ref<PartProbe> goneHull = gone.hull;
  Destroy(gone.root);
  Step();
  // An assertion rather than an expectation, because the next line indexes the list.
  ASSERT_EQ(controller->idScriptsList.size(), 1u);
  EXPECT_EQ(controller->idScriptsList[0], kept.hub);
  EXPECT_FALSE(goneHull);
  PressPause();
  Step();
  EXPECT_FALSE(controller->isPaused);
  EXPECT_EQ(kept.hull->pauses, (Pauses{true, false}));
}

TEST_F(GameController, SwitchCursorShowsAndFreesOrHidesAndLocks) {
  MakeController();
  // The message is handled during the call, so no Step is needed before the checks.
  controllerObject_->SendMessage("Switch_Cursor", false);
  EXPECT_FALSE(Cursor::visible());
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
  controllerObject_->SendMessage("Switch_Cursor", true);
  EXPECT_TRUE(Cursor::visible());
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
}

}  // namespace
}  // namespace tb::test
