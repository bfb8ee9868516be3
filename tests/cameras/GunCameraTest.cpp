/*
 * Plays the on-screen aim and zoom buttons frame by frame and checks how the gun sight takes the
 * view over from the camera rig and hands it back. The touch pad receives the button events, a
 * frame step lets the components react, and the tests then read the two cameras, the reticle and
 * the sight's zoom values. Most tests run on a complete scene of rig, reticle and player's tank.
 * The last three build a smaller tank themselves, to cover a computer tank, a missing rig and a
 * missing reticle.
 */
#include <gtest/gtest.h>

#include "cameras/GunCamera_Control_CS.h"
#include "cameras/GunCamera_Control_Input_02_Mobile_CS.h"
#include "cameras/RigFixture.h"
#include "core/ID_Control_CS.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"

namespace tb::test {
namespace {

// The camera rig, the reticle canvas and a player's tank whose turret carries the gun sight.
class GunCamera : public RigFixture {
 protected:
  void SetUp() override {
    // A fatal assertion inside a helper only returns from that helper, so the wrapper is what
    // stops the set-up here; otherwise the tank would be built beside a rig that failed to load.
    ASSERT_NO_FATAL_FAILURE(MakeRig());
    ASSERT_NO_FATAL_FAILURE(BuildTank());
  }

  void BuildTank() {
    {
      // The reticle as scenes carry it: an overlay canvas from its template.
      auto canvas = Prefabs::Get("Reticle_Canvas");
      ASSERT_TRUE(canvas.ok()) << canvas.error();
      Transform* reticleNode = Instantiate(*canvas)->transform().Find("Reticle");
      ASSERT_NE(reticleNode, nullptr);
      reticle = reticleNode->gameObject().GetComponent<Image>();
      ASSERT_NE(reticle, nullptr);
      EXPECT_FALSE(reticle->enabled()) << "hidden until the sight is on";
      EXPECT_FALSE(reticle->raycastTarget()) << "the reticle must not catch the camera drag";
    }
    tank = Make("Tank");
    tank->AddComponent<ID_Control_CS>();
    GameObject* hull = Make("Hull", tank);
    hull->transform().SetEulerAngles({0, 30, 0});
    hull->AddComponent<Rigidbody>()->SetIsKinematic(true);
    turret = Make("Turret", hull);
    GameObject* sight = Make("Gun_Camera", turret);
    sight->transform().SetLocalPosition({0, 1.5f, 0.5f});
    gunCamera = sight->AddComponent<Camera>();
    gunCamera->SetFieldOfView(30);
    gun = sight->AddComponent<GunCamera_Control_CS>();
    sightObject = sight;
    // One frame lets the new components start; the tests rely on inputScript being set from here
    // on.
    Step();
  }

  // Null when the sight has no input script or one of another class.
  GunCamera_Control_Input_02_Mobile_CS* variant() const {
    return dynamic_cast<GunCamera_Control_Input_02_Mobile_CS*>(gun->inputScript.get());
  }
  // Presses the aim button and holds it until the sight is on (the press frame and 11 more).
  void HoldAimUntilSightIsOn() {
    pad->AimButtonDown();
    Step(12);
    ASSERT_TRUE(gun->isSightOn());
  }

  Image* reticle = nullptr;
  GameObject* tank = nullptr;
  GameObject* turret = nullptr;
  // A Ref rather than a raw pointer, because one test checks that it turns false once the object
  // is destroyed.
  Ref<GameObject> sightObject;
  Camera* gunCamera = nullptr;
  GunCamera_Control_CS* gun = nullptr;
};

TEST_F(GunCamera, StartsOffWithTheRigInView) {
  ASSERT_NE(variant(), nullptr);
  EXPECT_FALSE(gun->isSightOn());
  EXPECT_EQ(Camera::main(), camera);
  EXPECT_EQ(gun->currentFOV, 30);
  EXPECT_EQ(gun->targetFOV, 30);
  EXPECT_FALSE(reticle->enabled());
}

// Pins the switch to an exact frame: after 1 + 10 frames the sight is still off, and the twelfth
// turns it on.
TEST_F(GunCamera, HoldingAimForAQuarterSecondSwitchesToTheSight) {
  pad->AimButtonDown();
  Step();      // the press frame
  Step(10);    // held for 0.25 s
  EXPECT_FALSE(gun->isSightOn());
  Step();      // the first frame after
  EXPECT_TRUE(gun->isSightOn());
  EXPECT_FALSE(camera->enabled());
  EXPECT_EQ(Camera::main(), gunCamera);
  EXPECT_EQ(sightObject->tag(), "MainCamera");
  EXPECT_TRUE(reticle->enabled());

  pad->AimButtonUp();
  Step();
  EXPECT_FALSE(gun->isSightOn());
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(Camera::main(), camera);
  EXPECT_EQ(sightObject->tag(), "Untagged");
  EXPECT_FALSE(reticle->enabled());
}

// The hull is turned 30 degrees and the turret 60 more: the gun looks along yaw 90.
TEST_F(GunCamera, AShortTapNeverShowsTheSightButPointsTheRigAlongTheGun) {
  turret->transform().SetLocalEulerAngles({0, 60, 0});
  pad->AimButtonDown();
  // Five frames of 0.025 s are 0.125 s, half of the hold that would bring up the sight.
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_FALSE(gun->isSightOn());
  }
  pad->AimButtonUp();
  Step();
  EXPECT_FALSE(gun->isSightOn());
  EXPECT_TRUE(camera->enabled());
  const Vector3 rigLook = camera->transform().forward();
  const Vector3 gunLook = gunCamera->transform().forward();
  // Dropping y from both directions leaves the headings alone, so a difference in pitch between
  // rig and gun doesn't count.
  EXPECT_NEAR(SignedAngle(Vector3(gunLook.x, 0, gunLook.z), Vector3(rigLook.x, 0, rigLook.z), Vector3(0, 1, 0)), 0,
              0.05f);
  EXPECT_NEAR(pivot->currentAngles.y, pivot->targetAngles.y, 1e-3) << "the rig jumps there at once";
}

TEST_F(GunCamera, ZoomDragChangesTheSightBy5PerCentPerFrameWithin5And50Degrees) {
  HoldAimUntilSightIsOn();
  // The finger has to land a frame before the button goes down, so that the drag has a touch to
  // follow.
  Touch(2, 600);
  Step();
  pad->ZoomButtonDown();
  Step();
  Drag(2, 3, 1);  // any move to the right: 5 per cent wider
  EXPECT_FLOAT_EQ(gun->zoomInput, 0.05f);
  // 30 * 1.05 = 31.5; the size of the 3 pixel move plays no part.
  EXPECT_FLOAT_EQ(gun->targetFOV, 31.5f);

  struct Case {
    float dx;
    float limit;
  };
  // Compounding 5 per cent a frame, 31.5 passes 50 after 10 frames and 50 drops below 5 after 45.
  // The rest of the 60 frames let the camera's field of view close in on the target, hence the
  // looser tolerance for it below.
  for (Case c : {Case{40, 50}, Case{-40, 5}}) {
    for (int i = 0; i < 60; ++i) {
      Drag(2, c.dx, 1);
      EXPECT_GE(gunCamera->fieldOfView(), 5);
      EXPECT_LE(gunCamera->fieldOfView(), 50);
    }
    EXPECT_FLOAT_EQ(gun->targetFOV, c.limit);
    EXPECT_NEAR(gunCamera->fieldOfView(), c.limit, 0.01f);
  }
  Step();  // the finger rests: no zoom
  EXPECT_EQ(gun->zoomInput, 0);

  // The sight keeps its zoom between switches.
  pad->ZoomButtonUp();
  pad->AimButtonUp();
  Step();
  HoldAimUntilSightIsOn();
  // The narrowing case ran last, so the sight comes back at 5 and not at its initial 30.
  EXPECT_NEAR(gunCamera->fieldOfView(), 5, 0.01f);
}

TEST_F(GunCamera, ReleasingAimEndsTheZoomDragAndZoomDoesNothingWithoutTheSight) {
  HoldAimUntilSightIsOn();
  Touch(2, 600);
  Step();
  pad->ZoomButtonDown();
  Step();
  Drag(2, 10, 1);
  ASSERT_TRUE(variant()->isZoomButtonDown);
  ASSERT_FLOAT_EQ(gun->zoomInput, 0.05f);

  pad->AimButtonUp();  // the zoom button stays held
  Step();
  EXPECT_FALSE(gun->isSightOn());
  EXPECT_EQ(gun->zoomInput, 0);
  EXPECT_FALSE(variant()->isZoomButtonDown);

  const float target = gun->targetFOV;
  // The finger is still down and moving, so the target would change if the zoom drag had outlived
  // the sight.
  Drag(2, -10, 5);
  EXPECT_EQ(gun->targetFOV, target);
  EXPECT_EQ(gun->zoomInput, 0);
  EXPECT_FALSE(variant()->isZoomButtonDown);
}

TEST_F(GunCamera, TheRigNeitherTurnsNorZoomsWhileTheSightIsOn) {
  HoldAimUntilSightIsOn();
  const Vector3 angles = pivot->targetAngles;
  const float fov = zoom->targetFOV;
  Touch(3, 200);
  Step();
  pad->CameraButtonDown();
  pad->ZoomButtonDown();
  Step();
  // Both buttons are held while the finger travels 4 * 50 pixels, so one drag tests turning and
  // zooming together.
  Drag(3, 50, 4);
  EXPECT_EQ(pivot->targetAngles, angles);
  EXPECT_EQ(zoom->targetFOV, fov);
}

TEST_F(GunCamera, PauseStopsTheSwitch) {
  tank->BroadcastMessage("Pause", true);
  EXPECT_FALSE(gun->enabled());
  pad->AimButtonDown();
  // Well past the 12 frames that normally suffice. The button then stays held, so the sight comes
  // on after the pause without a new press.
  Step(20);
  EXPECT_FALSE(gun->isSightOn());
  tank->BroadcastMessage("Pause", false);
  Step(12);
  EXPECT_TRUE(gun->isSightOn());
}

TEST_F(GunCamera, DestructionReturnsToTheRigAndRemovesTheSight) {
  HoldAimUntilSightIsOn();
  tank->BroadcastMessage("Destroyed_Linkage");
  // Checked before any further frame: the view must be back on the rig as soon as the broadcast
  // returns, while the sight object is only expected to be gone after the next step.
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(Camera::main(), camera);
  EXPECT_FALSE(reticle->enabled());
  Step();
  EXPECT_FALSE(sightObject);
}

class GunCameraSetUp : public RigFixture {
 protected:
  // Leaves out the reticle and the rig, so each test decides what the scene holds. No frame runs
  // in here, so isPlayer is set before the sight starts.
  GameObject* SightOf(bool isPlayer) {
    GameObject* tank = Make("Tank");
    tank->AddComponent<ID_Control_CS>()->isPlayer = isPlayer;
    GameObject* hull = Make("Hull", tank);
    hull->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* sight = Make("Gun_Camera", hull);
    sight->AddComponent<Camera>();
    sight->AddComponent<GunCamera_Control_CS>();
    return sight;
  }
};

TEST_F(GunCameraSetUp, AComputerTanksSightIsGoneBeforeItStarts) {
  ASSERT_NO_FATAL_FAILURE(MakeRig());
  log::Capture log;
  // Held by Ref because the object is destroyed during the step, which would leave a raw pointer
  // dangling.
  Ref<GameObject> sight = SightOf(false);
  Step();
  EXPECT_FALSE(sight);
  EXPECT_EQ(world().FindObjectOfType<GunCamera_Control_Input_02_Mobile_CS>(), nullptr) << "its start never ran";
  EXPECT_EQ(log.Count(log::Level::Error), 0);
}

TEST_F(GunCameraSetUp, WithoutARigTheSightRemovesItselfWithAnError) {
  log::Capture log;
  // The error is expected, so it is kept off the test output; the capture still records it.
  log::SetEchoToStderr(false);
  Ref<GameObject> sight = SightOf(true);
  Step(2);
  log::SetEchoToStderr(true);
  EXPECT_TRUE(log.Contains("'Camera_Manager_CS' cannot be found in the scene."));
  // Only the control component goes; the object that carried it stays.
  ASSERT_TRUE(sight);
  EXPECT_EQ(sight->GetComponent<GunCamera_Control_CS>(), nullptr);
}

TEST_F(GunCameraSetUp, WithoutAReticleOnlyAWarningIsLogged) {
  ASSERT_NO_FATAL_FAILURE(MakeRig());
  log::Capture log;
  log::SetEchoToStderr(false);
  Ref<GameObject> sight = SightOf(true);
  Step();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(log.Contains("Reticle (Image for Reticle) cannot be found in the scene."));
  EXPECT_EQ(log.Count(log::Level::Error), 0);
  // Without a reticle the sight must still switch on after the usual 12 frames.
  pad->AimButtonDown();
  Step(12);
  EXPECT_TRUE(sight->GetComponent<GunCamera_Control_CS>()->isSightOn());
}

}  // namespace
}  // namespace tb::test
