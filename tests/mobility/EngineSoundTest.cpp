// The engine sound's load, pitch and volume.
#include <gtest/gtest.h>

#include "MobilityFixture.h"
#include "mobility/SE_Control_CS.h"
#include "mobility/Wheel_Control_CS.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"

namespace tb {
namespace {

// Checks how the engine sound turns the drive's speed, turn rate and throttle into a load from 0
// to 1, and that load into pitch (1 to 2) and volume (0.1 to 0.3). The drive is not simulated: the
// tests write its fields and SE_Control_CS reads them through wheelControlScript. The rate closes
// in on a new load over many frames, so the tests step for a while before comparing. Audio runs on
// a null output, opened in SetUp and closed in TearDown.
class EngineSound : public test::MobilityFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AudioDevice::Open({.nullOutput = true}));
    AudioSystem::Install(world());
    // The drive is data only here: switched off so it never starts or measures.
    drive = MakeWith<Wheel_Control_CS>("Drive");
    drive->SetEnabled(false);
    drive->maxSpeed = 10;
    GameObject* engine = Make("Engine_Sound");
    source = engine->AddComponent<AudioSource>();
    source->SetClipName("engine_loop");
    source->SetPlayOnAwake(false);
    sound = engine->AddComponent<SE_Control_CS>();
    sound->wheelControlScript = drive;
    Step();
  }
  void TearDown() override { AudioDevice::Close(); }

  Wheel_Control_CS* drive = nullptr;
  AudioSource* source = nullptr;
  SE_Control_CS* sound = nullptr;
};

TEST_F(EngineSound, StartsLoopingAndSilentThenIdles) {
  EXPECT_TRUE(source->loop());
  EXPECT_TRUE(source->isPlaying());
  Step(40);
  EXPECT_FLOAT_EQ(source->pitch(), 1);
  EXPECT_FLOAT_EQ(source->volume(), 0.1f);
}

TEST_F(EngineSound, FullSpeedWithThrottleIsFullLoad) {
  drive->moveAxis = {0, 1};
  drive->currentVelocityMag = 10;
  StepSeconds(2);
  EXPECT_FLOAT_EQ(source->pitch(), 2);
  EXPECT_FLOAT_EQ(source->volume(), 0.3f);
  // Off the throttle while still rolling, the load is the small turn rate.
  drive->moveAxis = {0, 0};
  drive->currentAngularVelocityMag = 0.375f;  // a tenth of 4.5 x 10 / 12
  StepSeconds(2);
  // Load 0.1 gives pitch 1 + 0.1 and volume 0.1 + 0.2 x 0.1; the speed of 10 that is still set no
  // longer counts.
  EXPECT_NEAR(source->pitch(), 1.1f, 1e-4f);
  EXPECT_NEAR(source->volume(), 0.12f, 1e-5f);
}

TEST_F(EngineSound, PivotTurnLoadScalesWithTheTanksTopSpeed) {
  // The full-load turn rate is 4.5 x 12 / 12 = 4.5 here, so 2.25 is a load of 0.5; with SetUp's
  // maxSpeed of 10 it would be 0.6.
  drive->maxSpeed = 12;
  drive->currentAngularVelocityMag = 2.25f;  // half of 4.5 at the standard speed
  StepSeconds(2);
  EXPECT_NEAR(sound->currentRate, 0.5f, 1e-4f);
  EXPECT_NEAR(source->pitch(), 1.5f, 1e-4f);
}

TEST_F(EngineSound, SuddenFullLoadTakesTwentySevenFramesToReach99Percent) {
  Step(10);
  drive->moveAxis = {0, 1};
  drive->currentVelocityMag = 10;
  int frames = 0;
  // The cap of 100 ends the loop if the rate does not get there, and the test then fails on the
  // count.
  while (sound->currentRate < 0.99f && frames < 100) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 27);
}

TEST_F(EngineSound, PauseStopsTheSoundAndResumeRestartsIt) {
  sound->gameObject().BroadcastMessage("Pause", true);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FALSE(sound->enabled());
  // This message has to reach the component while it is disabled, or the sound could not come
  // back.
  sound->gameObject().BroadcastMessage("Pause", false);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(sound->enabled());
}

TEST_F(EngineSound, AWreckIsSilent) {
  GameObject* engine = &sound->gameObject();
  engine->BroadcastMessage("Destroyed_Linkage");
  Step();
  EXPECT_TRUE(world().FindObjectsOfType<SE_Control_CS>().empty());
  EXPECT_TRUE(world().FindObjectsOfType<AudioSource>().empty());
  (void)engine;
}

TEST_F(EngineSound, NoSourceIsASetUpError) {
  log::Capture capture;
  // The error is expected, so it is kept off stderr; the capture still sees it.
  log::SetEchoToStderr(false);
  GameObject* mute = Make("Mute_Engine");
  mute->AddComponent<SE_Control_CS>();
  Step();
  log::SetEchoToStderr(true);
  EXPECT_TRUE(capture.Contains("No AudioSource is attached to the engine sound object Mute_Engine"));
  EXPECT_EQ(mute->GetComponent<SE_Control_CS>(), nullptr);
}

TEST_F(EngineSound, WithoutADriveTheSoundKeepsStill) {
  sound->wheelControlScript.Reset();
  // A pitch that an update would replace: an idling engine goes back to 1.
  source->SetPitch(1.7f);
  Step(10);
  EXPECT_FLOAT_EQ(source->pitch(), 1.7f);
}

}  // namespace
}  // namespace tb
