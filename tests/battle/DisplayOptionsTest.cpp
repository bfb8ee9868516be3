#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "battle/Display_Options_CS.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

namespace tb {
namespace {

// One run of the program: a world with a headless renderer whose scene holds the options widgets.
struct GameRun {
  std::unique_ptr<World> world = std::make_unique<World>();
  RenderSystem* render = nullptr;
  Display_Options_CS* options = nullptr;
  Slider* slider = nullptr;
  Image* cap60 = nullptr;

  GameRun() {
    render = &RenderSystem::Install(*world, {.renderer = std::make_unique<NullRenderer>(1280, 720)});
    // As a battle scene's controller does in Awake.
    Time::SetTargetFrameRate(40);
    GameObject* panel = world->CreateObject("Options_Display");
    options = panel->AddComponent<Display_Options_CS>();
    slider = world->CreateObject("Slider", &panel->transform())->AddComponent<Slider>();
    slider->SetMinValue(50);
    slider->SetMaxValue(100);
    cap60 = world->CreateObject("Cap_60", &panel->transform())->AddComponent<Image>();
    options->renderScaleSlider = slider;
    options->cap60Image = cap60;
    slider->onValueChanged.AddListener([this](float v) { options->Render_Scale(v); });
  }
  void Frame() { world->Frame(0.025f); }
};

class DisplayOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyValueStore::CloseInstance();
    Paths::SetDataDir(dir_.path());
  }
  void TearDown() override {
    KeyValueStore::CloseInstance();
    Time::SetTargetFrameRate(40);
  }
  test::TempDir dir_;
};

TEST_F(DisplayOptions, DefaultsAreFortyFramesAndFullScale) {
  GameRun run;
  run.Frame();
  EXPECT_EQ(Time::targetFrameRate(), 40);
  EXPECT_FLOAT_EQ(run.render->renderer().renderScale(), 1.0f);
  EXPECT_FLOAT_EQ(run.slider->value(), 100.0f);
  EXPECT_EQ(run.cap60->color(), run.options->unselectedColor);
}

TEST_F(DisplayOptions, ChoicesApplyAtOnceAndComeBackAfterARestart) {
  {
    GameRun run;
    run.Frame();
    run.options->Frame_Rate_Cap(60);
    run.slider->SetValue(63);  // snapped to 65 %
    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_FLOAT_EQ(run.render->renderer().renderScale(), 0.65f);
    EXPECT_EQ(run.cap60->color(), run.options->selectedColor);
    run.Frame();
    // The headless target holds 65 % of the pixels in each direction.
    EXPECT_EQ(run.render->renderer().sceneWidth(), 832);
  }
  KeyValueStore::CloseInstance();  // the program ends; the next run opens the file again
  GameRun again;
  EXPECT_EQ(Time::targetFrameRate(), 40);  // the scene's own choice, before Start
  again.Frame();
  EXPECT_EQ(Time::targetFrameRate(), 60);
  EXPECT_FLOAT_EQ(again.render->renderer().renderScale(), 0.65f);
  EXPECT_FLOAT_EQ(again.slider->value(), 65.0f);
  EXPECT_EQ(again.cap60->color(), again.options->selectedColor);
}

TEST_F(DisplayOptions, OutOfRangeValuesAreRefusedOrClamped) {
  GameRun run;
  run.Frame();
  struct Case {
    float scale;
    float applied;
  };
  for (Case c : {Case{20, 0.5f}, Case{140, 1.0f}, Case{77.4f, 0.75f}, Case{std::numeric_limits<float>::quiet_NaN(), 1.0f}}) {
    run.options->Render_Scale(c.scale);
    EXPECT_FLOAT_EQ(run.render->renderer().renderScale(), c.applied) << c.scale;
  }
  log::Capture capture;
  run.options->Frame_Rate_Cap(45);
  EXPECT_EQ(Time::targetFrameRate(), 40);
  EXPECT_TRUE(capture.Contains("45 frames per second"));
  // A store edited by hand to a value the game does not offer is read as the nearest one.
  KeyValueStore::Instance().SetInt(Display_Options_CS::kFrameRateKey, 55);
  KeyValueStore::Instance().SetInt(Display_Options_CS::kRenderScaleKey, 10);
  EXPECT_EQ(Display_Options_CS::StoredFrameRateCap(), 60);
  EXPECT_EQ(Display_Options_CS::StoredRenderScale(), 50);
}

}  // namespace
}  // namespace tb
