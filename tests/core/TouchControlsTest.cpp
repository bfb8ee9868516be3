#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "core/ButtonAnchoredDrag.h"
#include "core/General_Settings_CS.h"
#include "platform/input/InputBindings.h"
#include "platform/input/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace tb::test {
namespace {

// On-screen buttons wired by name to the touch pad, as the touch controls template wires them,
// driven through the real input and pointer dispatch.
class TouchControls : public BattleFixture {
 protected:
  // The flags are static and could still be set from elsewhere, so the camera and forward flags
  // are cleared here as well as in the destructor.
  TouchControls() {
    Screen::SetSize(800, 600);
    world().AddSystem(std::make_unique<UISystem>());
    canvas_ = world().CreateObject("Canvas_Controls", nullptr, &RectTransform::StaticClass());
    canvas_->AddComponent<Canvas>();
    Key_Bindings_CS::IsCameraButtonPressing = false;
    Key_Bindings_CS::IsForwardButtonPressing = false;
  }
  ~TouchControls() override {
    Key_Bindings_CS::IsCameraButtonPressing = false;
    Key_Bindings_CS::IsForwardButtonPressing = false;
  }

  // The Pause button, with P bound to it.
  void MakePauseButtonWithKey() {
    MakeButton("Pause", 700, 500);
    Result<InputBindings> bindings =
        InputBindings::Parse(R"({"bindings": [{"key": "p", "control": "Button_Pause"}]})", "test");
    ASSERT_TRUE(bindings) << bindings.error();
    input_->SetBindings(std::move(*bindings));
  }

  // A button covering [x, x + 100] × [y, y + 100] whose press and release call the pad's
  // <button>ButtonDown and <button>ButtonUp.
  void MakeButton(const std::string& button, float x, float y) {
    GameObject* go = world().CreateObject("Button_" + button, &canvas_->transform(), &RectTransform::StaticClass());
    // The cast succeeds because the object was created with RectTransform as its transform class.
    auto& rt = *dynamic_cast<RectTransform*>(&go->transform());
    // With anchors and pivot at zero, the anchored position is the corner of the button nearest
    // the origin. The pause button at (700, 500) thus covers 700 to 800 by 500 to 600, the far
    // corner of the 800 by 600 screen.
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta({100, 100});
    rt.SetAnchoredPosition({x, y});
    go->AddComponent<Image>();
    auto* trigger = go->AddComponent<EventTrigger>();
    for (const char* phase : {"Down", "Up"}) {
      EventCall call;
      call.target = &pad_->gameObject();
      // For "Pause" this gives the trigger "pointerDown" the call PauseButtonDown, and "pointerUp"
      // the call PauseButtonUp. The name passed in must match the pad's methods.
      call.operation = button + "Button" + phase;
      trigger->Add(std::string("pointer") + phase, call);
    }
  }

  GameObject* canvas_ = nullptr;
};

TEST_F(TouchControls, ThePauseButtonPausesAndAPressAfterLiftingResumes) {
  Game_Controller_CS* controller = MakeController();
  MakeButton("Pause", 700, 500);
  Step();
  input_->QueuePointerDown(1, {750, 550});
  // Four frames on purpose: toggling in each held frame would end unpaused, so the paused flag
  // shows that only the first one counted.
  Step(4);
  EXPECT_TRUE(Key_Bindings_CS::IsPauseButtonPressing);
  EXPECT_TRUE(controller->isPaused);
  input_->QueuePointerUp(1);
  Step();
  EXPECT_FALSE(Key_Bindings_CS::IsPauseButtonPressing);
  input_->QueuePointerDown(1, {720, 510});
  Step();
  EXPECT_FALSE(controller->isPaused);
}

TEST_F(TouchControls, DesktopKeysPressTheSameButtons) {
  Game_Controller_CS* controller = MakeController();
  MakePauseButtonWithKey();
  Step();
  input_->QueueKey("p", true);
  Step();
  EXPECT_TRUE(controller->isPaused);
  input_->QueueKey("p", false);
  Step();
  input_->QueueKey("escape", true);
  Step();
  EXPECT_TRUE(world().quitRequested());
}

// Without instant quit (the browser build) the quit key pauses and resumes the battle.
TEST_F(TouchControls, WithoutInstantQuitTheQuitKeyPausesAndResumes) {
  Game_Controller_CS* controller = MakeController();
  const bool instantQuit = General_Settings_CS::allowInstantQuit;
  General_Settings_CS::allowInstantQuit = false;
  Step();
  input_->QueueKey("escape", true);
  input_->QueueKey("escape", false);
  Step();
  EXPECT_TRUE(controller->isPaused);
  EXPECT_FALSE(world().quitRequested());
  input_->QueueKey("escape", true);
  Step();
  EXPECT_FALSE(controller->isPaused);
  General_Settings_CS::allowInstantQuit = instantQuit;
}

// A key tapped faster than a frame (down and up in the same frame) still presses its button for a
// frame, so the game sees it; and two finger taps within one frame are two presses.
TEST_F(TouchControls, TapsWithinOneFrameStillPressTheButtons) {
  Game_Controller_CS* controller = MakeController();
  MakePauseButtonWithKey();
  Step();
  input_->QueueKey("p", true);
  input_->QueueKey("p", false);
  Step();
  EXPECT_TRUE(Key_Bindings_CS::IsPauseButtonPressing);
  EXPECT_TRUE(controller->isPaused);
  Step();
  EXPECT_FALSE(Key_Bindings_CS::IsPauseButtonPressing);
  input_->QueueKey("p", true);
  input_->QueueKey("p", false);
  Step(2);
  EXPECT_FALSE(controller->isPaused);

  input_->QueuePointerDown(1, {750, 550});
  input_->QueuePointerUp(1);
  Step();
  EXPECT_TRUE(controller->isPaused);
  Step(2);
  EXPECT_FALSE(Key_Bindings_CS::IsPauseButtonPressing);
}

// The finger that pressed the camera button drags the camera while another finger drives.
TEST_F(TouchControls, TheCameraDragFollowsTheFingerThatPressedTheButton) {
  MakeButton("Camera", 600, 100);
  MakeButton("Forward", 50, 100);
  // The drag keeps no state of its own: latch, finger and last position belong to the caller and
  // must survive from one frame to the next.
  bool latch = false;
  int fingerID = 0;
  Vector2 previous{0, 0};
  auto frame = [&] {
    // The Step comes first so that the button flag and finger positions are current when the drag
    // reads them.
    Step();
    return ButtonAnchoredDrag::Update(Key_Bindings_CS::IsCameraButtonPressing, latch, fingerID, previous);
  };
  input_->QueuePointerDown(1, {650, 150});
  EXPECT_EQ(frame().phase, ButtonDragStep::Phase::Pressed);
  EXPECT_EQ(fingerID, 1);
  input_->QueuePointerDown(2, {100, 150});  // a newer finger holds forward
  input_->QueuePointerMove(1, {680, 160});
  ButtonDragStep step = frame();
  EXPECT_TRUE(Key_Bindings_CS::IsForwardButtonPressing);
  // The finger went from x 650 to 680.
  EXPECT_FLOAT_EQ(step.deltaX, 30);
  input_->QueuePointerMove(2, {140, 150});
  input_->QueuePointerMove(1, {660, 160});
  // From 680 to 660 gives -20. The forward finger moved by +40 in the same frame, so following the
  // newest finger would show up here.
  EXPECT_FLOAT_EQ(frame().deltaX, -20);
  input_->QueuePointerUp(1);
  EXPECT_EQ(frame().phase, ButtonDragStep::Phase::Released);
  // Lifting the camera finger ends only its own button; the other finger still holds forward.
  EXPECT_TRUE(Key_Bindings_CS::IsForwardButtonPressing);
}

}  // namespace
}  // namespace tb::test
