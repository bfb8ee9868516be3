/*
 * Steps a world frame by frame through scene changes, volume options, the frame-rate text and
 * music, then reads back images, time scale, mixer levels and audio sources. Scenes come as JSON
 * text or are built from components in the test. The timing checks rest on frames of 25 ms, with
 * step counts that land just before and just after a deadline. Setting the global time scale to 0
 * tells effects that run in real time, such as the fade, from those that run in game time, such as
 * the lag before a tune.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BattleFlowFixture.h"
#include "battle/Audio_Manager_CS.h"
#include "battle/FPS_Counter_CS.h"
#include "battle/Fade_Control_CS.h"
#include "battle/Option_Manager_CS.h"
#include "battle/Scene_Open_CS.h"
#include "core/Game_Controller_CS.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace tb::test {
namespace {

class SceneFlow : public BattleFlowFixture {
 protected:
  // The time scale is global and outlives a test. The fade test ends with it at 0, so without this
  // reset a later test in the same process could start with game time standing still.
  ~SceneFlow() override { Time::SetTimeScale(1); }
};

// A covering image on a full-screen canvas, with the fade on the same object.
constexpr const char* kFadeObject = R"({"name": "Fade", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Canvas", "sortingOrder": 100},
    {"type": "Image", "color": [0, 0, 0, 1], "raycastTarget": false},
    {"type": "Fade_Control_CS", "fadeTime": 1}]})";

TEST_F(SceneFlow, TheFadeInRunsInRealTimeWhilePausedAndTheFadeOutMirrorsIt) {
  GameObject* canvas = MakeCanvas("Fade");
  auto* image = canvas->AddComponent<Image>();
  image->SetColor({0.1f, 0.2f, 0.3f, 1});
  auto* fade = canvas->AddComponent<Fade_Control_CS>();
  // Paused before the first step, so whatever progress the fade makes must come from unscaled
  // time.
  Time::SetTimeScale(0);
  // (real seconds, volume = opacity's complement); 40 frames of 25 ms make the second.
  const std::pair<int, float> samples[] = {{1, 0.0f}, {11, 0.25f}, {21, 0.5f}, {31, 0.75f}};
  // The samples count frames from the start, so each turn steps just the difference: 1, 10, 10 and
  // 10. The first frame still shows time 0, which puts frame n at (n - 1) x 0.025; frame 21 gives
  // 20 x 0.025 = 0.5.
  int stepped = 0;
  for (auto [frames, volume] : samples) {
    Step(frames - stepped);
    stepped = frames;
    EXPECT_NEAR(AudioListener::volume(), volume, 1e-4f) << frames;
    EXPECT_NEAR(image->color().a, 1 - volume, 1e-4f) << frames;
  }
  Step(11);  // summed frame times reach the second one frame late (float rounding)
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
  EXPECT_FLOAT_EQ(image->color().a, 0);
  EXPECT_FLOAT_EQ(image->color().r, 0.1f) << "the colour is kept";
  EXPECT_FLOAT_EQ(float(Time::timeAsDouble()), 0) << "no game time passed";

  fade->StartRoutine("Fade_Out");
  EXPECT_FLOAT_EQ(image->color().a, 0);
  // The fade-out counts from the call that started it, so 20 frames give 20 x 0.025 = 0.5 where
  // the fade-in needed 21. The 21 frames after that pass the full second with one to spare.
  Step(20);
  EXPECT_NEAR(image->color().a, 0.5f, 1e-4f);
  EXPECT_NEAR(AudioListener::volume(), 0.5f, 1e-4f);
  Step(21);
  EXPECT_FLOAT_EQ(image->color().a, 1);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
}

TEST_F(SceneFlow, AButtonWithAnEmptySceneNameReloadsTheOpenSceneAfterTheFade) {
  // Scene_Open_CS gets no sceneName here, which is the case under test. Menu is a second button
  // that nobody presses; it shows what happens to the rest of the screen.
  UseScenes({{"Battle", std::string(R"({"objects": [)") + kFadeObject + R"(,
      {"name": "Controller", "components": [{"type": "Game_Controller_CS"}]},
      {"name": "Retry", "components": [{"type": "RectTransform"}, {"type": "Image"},
         {"type": "Button", "onClick": [{"target": "Retry", "operation": "Button_Push"}]},
         {"type": "Scene_Open_CS"}]},
      {"name": "Menu", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
       "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})"}});
  InstallPhysics();  // the controller applies the layer matrix
  ASSERT_TRUE(scenes->LoadSceneNow("Battle"));
  StepSeconds(1.5f);  // faded in
  GameObject* retry = GameObject::Find("Retry");
  GameObject* menu = GameObject::Find("Menu");
  // The reload destroys this object, which leaves the raw pointer dangling. The Ref turns false
  // instead, so it can be tested afterwards.
  Ref<GameObject> oldRetry = retry;
  auto* menuButton = menu->GetComponent<Button>();
  // Ties the image to the button, so the check below covers the very graphic that a disabled
  // button could affect.
  menuButton->SetTargetGraphic(menu->GetComponent<Image>());

  // The press reaches Button_Push through the scene's onClick binding, so the binding is tested
  // along with the method.
  retry->GetComponent<Button>()->Press();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(Game_Controller_CS::instance->allowPause);
  EXPECT_FALSE(retry->GetComponent<Button>()->enabled());
  EXPECT_FALSE(menuButton->enabled());
  EXPECT_TRUE(menu->GetComponent<Image>()->enabled()) << "a dead button keeps its face while the picture fades";
  EXPECT_TRUE(GameObject::Find("Menu/Label")->GetComponent<Text>()->enabled());

  // The scene is requested once the fade's second has passed in real time, not before.
  Step(39);
  // 39 frames are 0.975 s, just short of the fade's second. Two more make 1.025 s: time runs
  // again, but the old scene is replaced in the frame after that.
  EXPECT_TRUE(oldRetry);
  EXPECT_EQ(Time::timeScale(), 0);
  Step(2);
  EXPECT_EQ(Time::timeScale(), 1);
  Step();
  EXPECT_FALSE(oldRetry) << "the scene was loaded again";
  // The name is the same before and after a reload, so it proves nothing alone; the dead Ref above
  // shows that the scene was really replaced.
  EXPECT_EQ(scenes->activeScene().name, "Battle");
  ASSERT_NE(GameObject::Find("Retry"), nullptr);
  EXPECT_TRUE(GameObject::Find("Retry")->GetComponent<Button>()->enabled());
  // The reloaded scene opens covered and fades in again.
  EXPECT_NEAR(GameObject::Find("Fade")->GetComponent<Image>()->color().a, 1, 0.03f);
}

TEST_F(SceneFlow, WithoutAFadeTheSceneIsRequestedAtTheButtonPress) {
  UseScenes({{"Menu", R"({"objects": [{"name": "Play", "components": [{"type": "Button"},
                  {"type": "Scene_Open_CS", "sceneName": "Battle"}]}]})"},
             {"Battle", R"({"objects": [{"name": "Arena"}]})"}});
  ASSERT_TRUE(scenes->LoadSceneNow("Menu"));
  Step();
  // Called directly, since this button has no onClick binding. With no fade to wait for, one frame
  // is enough for the change of scene.
  GameObject::Find("Play")->GetComponent<Scene_Open_CS>()->Button_Push();
  EXPECT_EQ(Time::timeScale(), 1) << "time runs again for the next scene";
  Step();
  EXPECT_EQ(scenes->activeScene().name, "Battle");
}

TEST_F(SceneFlow, VolumeSlidersShowTheMixerAndTheirMinimumSilences) {
  // Set before the scene loads, because the sliders must take their first value from the mixer.
  // The SE slider then opens at -12 and not at an end of its range.
  AudioMixer::Main().SetFloat("SE_Volume", -12);
  // Sliders bound by name as a scene binds them; the BGM slider is left out.
  UseScenes({{"Options", R"({"objects": [
      {"name": "Options", "components": [{"type": "Option_Manager_CS", "masterVolumeSlider": "Master",
                                          "seVolumeSlider": "SE"}]},
      {"name": "Master", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": -40, "maxValue": 0,
          "onValueChanged": [{"target": "Options", "operation": "Master_Volume", "argument": "value"}]}]},
      {"name": "SE", "components": [{"type": "RectTransform"}, {"type": "Slider", "minValue": -20, "maxValue": 10,
          "onValueChanged": [{"target": "Options", "operation": "SE_Volume", "argument": "value"}]}]}]})"}});
  ASSERT_TRUE(scenes->LoadSceneNow("Options"));
  Step();
  auto* master = GameObject::Find("Master")->GetComponent<Slider>();
  auto* se = GameObject::Find("SE")->GetComponent<Slider>();
  auto* options = GameObject::Find("Options")->GetComponent<Option_Manager_CS>();
  EXPECT_FLOAT_EQ(master->value(), 0);
  EXPECT_FLOAT_EQ(se->value(), -12);

  float level = 0;
  // (slider, value) -> parameter level: the minimum is silence whatever the range.
  struct Case { Slider* slider; const char* parameter; float value; float expected; };
  // The two sliders have different minimums, -20 and -40, yet both give -80 there. Half a unit
  // above its minimum the master slider still passes its value on unchanged.
  const Case cases[] = {{se, "SE_Volume", -20, -80},         {se, "SE_Volume", 5, 5},
                        {master, "Master_Volume", -39.5f, -39.5f}, {master, "Master_Volume", -40, -80}};
  for (const Case& c : cases) {
    // Setting the value fires onValueChanged, which calls the operation on Options, which writes
    // the mixer parameter read on the next line.
    c.slider->SetValue(c.value);
    ASSERT_TRUE(AudioMixer::Main().GetFloat(c.parameter, level));
    EXPECT_FLOAT_EQ(level, c.expected) << c.parameter << " at " << c.value;
  }
  EXPECT_FLOAT_EQ(options->SE_Volume(), 5);
  // Without a slider the value is taken as it is, even -40.
  options->SetBGM_Volume(-40);
  EXPECT_FLOAT_EQ(options->BGM_Volume(), -40);
  // Relies on the last case of the table, which left the master parameter at -80; reordering the
  // cases would break this.
  EXPECT_FLOAT_EQ(AudioMixer::Main().gain(AudioGroup::Master), 0) << "the master group is silent";
}

TEST_F(SceneFlow, TheFrameRateIsShownInWholeFramesEveryHalfSecond) {
  GameObject* o = Make("FPS");
  auto* text = o->AddComponent<Text>();
  o->AddComponent<FPS_Counter_CS>();
  // 29 frames last 0.487 s and 30 last 0.503 s, so the text first appears with the thirtieth. The
  // rate of 59.6 tells cutting from rounding, which would show 60.
  const float frame = 1 / 59.6f;
  Step(29, frame);  // 0.487 s
  EXPECT_EQ(text->text(), "");
  Step(1, frame);
  EXPECT_EQ(text->text(), "59 FPS");
  Step(30, 1 / 30.3f);  // the next half second at another rate
  EXPECT_EQ(text->text(), "30 FPS");
}

class Music : public SceneFlow {
 protected:
  void SetUp() override {
    // A failed ASSERT leaves SetUp at once, and gtest then skips the test body, so no test runs
    // without a device.
    ASSERT_TRUE(AudioDevice::Open({.offline = true}));
    AudioSystem::Install(world());
  }
  // gtest calls this before the fixture's destructor, so the device closes while the fixture's
  // members still exist.
  void TearDown() override { AudioDevice::Close(); }
};

TEST_F(Music, TunesStartAfterTheirLagInGameTimeAndLoop) {
  // The source and clips are supplied in the callback, because thisAudioSource is read right after
  // Spawn, before a frame has run. The defeat clip is left unset for the last part of the test.
  auto* music = Spawn<Audio_Manager_CS>("Music", [](Audio_Manager_CS& m) {
    m.gameObject().AddComponent<AudioSource>()->SetPlayOnAwake(false);
    m.mainBGMAudioClip = "bgm_battle";
    m.victoryAudioClip = "bgm_victory";
  });
  AudioSource* source = music->thisAudioSource.get();
  ASSERT_NE(source, nullptr);
  Step();
  music->StartRoutine("Start_Music", 0.5f);
  Time::SetTimeScale(0);
  StepSeconds(1);
  EXPECT_FALSE(source->isPlaying()) << "the lag stands still while paused";
  Time::SetTimeScale(1);
  // The paused second counted for nothing, so the lag of 0.5 s is still whole: 0.45 s fall short
  // of it and 0.55 s pass it.
  StepSeconds(0.45f);
  EXPECT_FALSE(source->isPlaying());
  StepSeconds(0.1f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clipName(), "bgm_battle");
  EXPECT_TRUE(source->loop());

  // This overload takes the routine object itself, while the one above starts it by name with an
  // argument. A lag of 0 plays the tune within one frame.
  music->StartRoutine(music->Play_Victory(0));
  Step();
  EXPECT_EQ(source->clipName(), "bgm_victory");
  EXPECT_TRUE(source->isPlaying());
  // No defeat tune in this scene: the victory tune plays on.
  music->StartRoutine(music->Play_Defeat(0));
  Step();
  EXPECT_EQ(source->clipName(), "bgm_victory");
  EXPECT_TRUE(source->isPlaying());
}

}  // namespace
}  // namespace tb::test
