// The on-screen touch controls as a battle scene gets them (the game controller creates the
// template), pressed through the real pointer dispatch, by desktop keys, and laid out on phone and
// desktop screens; the pause screen over them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ContentFixture.h"
#include "core/Game_Controller_CS.h"
#include "platform/ui/Canvas.h"

namespace tb::test {
namespace {

struct Control {
  const char* widget;
  bool* flag;
};
const Control kControls[] = {
    {"Button_Forward", &Key_Bindings_CS::IsForwardButtonPressing},
    {"Button_Backward", &Key_Bindings_CS::IsBackwardButtonPressing},
    {"Button_Left", &Key_Bindings_CS::IsLeftButtonPressing},
    {"Button_Right", &Key_Bindings_CS::IsRightButtonPressing},
    {"Button_Stop", &Key_Bindings_CS::IsStopButtonPressing},
    {"Button_Fire", &Key_Bindings_CS::IsFireButtonPressing},
    {"Button_Aim", &Key_Bindings_CS::IsAimButtonPressing},
    {"Button_Zoom", &Key_Bindings_CS::IsZoomButtonPressing},
};
const char* const kButtons[] = {"Button_Forward",   "Button_Backward",   "Button_Left",    "Button_Right",
                                "Button_Stop",      "Button_Fire",       "Button_Aim",     "Button_Zoom",
                                "Button_Pause",     "Button_Lock_Left",  "Button_Lock_Right", "Button_Lock_Off"};

int FlagsSet() {
  int n = 0;
  for (const Control& c : kControls) n += *c.flag ? 1 : 0;
  return n + (Key_Bindings_CS::IsCameraButtonPressing ? 1 : 0) + (Key_Bindings_CS::IsPauseButtonPressing ? 1 : 0);
}

bool IsSelfOrBelow(const GameObject* hit, const GameObject* widget) {
  for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == widget) return true;
  return false;
}

class TouchControls : public ContentFixture {
 protected:
  void SetUp() override { Start("Bonus_Range"); }
};

TEST_F(TouchControls, EachControlHoldsExactlyItsFlagWhilePressed) {
  ASSERT_NE(world().FindObject("Touch_Controls"), nullptr) << "the game controller creates the touch controls";
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.widget);
    const Vector2 at = CentreOf(c.widget);
    EXPECT_TRUE(IsSelfOrBelow(ui->Raycast(at), world().FindObject(c.widget))) << "another widget lies on top";
    PressAt(at, 3);
    EXPECT_TRUE(*c.flag);
    EXPECT_EQ(FlagsSet(), 1);
    // Sliding the finger while it is down keeps the control pressed.
    input->QueuePointerMove(3, at + Vector2(30, 20));
    Step();
    EXPECT_TRUE(*c.flag);
    Lift(3);
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(FlagsSet(), 0);
  }
}

// The lock area is camera area too: a finger pressed there holds the camera button, and only a
// tap (TouchLockTest) presses the lock control, for one frame.
TEST_F(TouchControls, ThePressOfAFingerInTheLockAreaIsTheCameraButtons) {
  const Vector2 at = CentreOf("Panel_Lock");
  EXPECT_TRUE(IsSelfOrBelow(ui->Raycast(at), world().FindObject("Panel_Lock"))) << "another widget lies on top";
  PressAt(at, 3);
  EXPECT_TRUE(Key_Bindings_CS::IsCameraButtonPressing);
  EXPECT_EQ(FlagsSet(), 1);
  input->QueuePointerMove(3, at + Vector2(30, 20));
  Step();
  EXPECT_TRUE(Key_Bindings_CS::IsCameraButtonPressing);
  EXPECT_FALSE(Key_Bindings_CS::IsLockButtonPressing);
  Lift(3);
  EXPECT_EQ(FlagsSet(), 0);
}

TEST_F(TouchControls, TheCameraAreaTakesTheFreeScreenAndADragThere) {
  // The top corners and the band above the buttons belong to the camera area.
  const float w = float(Screen::width()), h = float(Screen::height());
  for (const Vector2 at : {Vector2(0.05f * w, 0.85f * h), Vector2(0.8f * w, 0.8f * h), Vector2(0.5f * w, 0.1f * h)}) {
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
    EXPECT_EQ(ui->Raycast(at), world().FindObject("Panel_Camera"));
  }
  PressAt({0.8f * w, 0.8f * h}, 2);
  EXPECT_TRUE(Key_Bindings_CS::IsCameraButtonPressing);
  input->QueuePointerMove(2, {0.6f * w, 0.8f * h});
  Step();
  EXPECT_TRUE(Key_Bindings_CS::IsCameraButtonPressing);
  // A second finger drives meanwhile.
  Press("Button_Forward", 4);
  EXPECT_TRUE(Key_Bindings_CS::IsForwardButtonPressing);
  Lift(2);
  EXPECT_FALSE(Key_Bindings_CS::IsCameraButtonPressing);
  EXPECT_TRUE(Key_Bindings_CS::IsForwardButtonPressing);
  Lift(4);
}

TEST_F(TouchControls, DesktopKeysPressTheControlsByName) {
  struct Key {
    const char* name;
    bool* flag;
  } keys[] = {{"w", &Key_Bindings_CS::IsForwardButtonPressing},  {"up", &Key_Bindings_CS::IsForwardButtonPressing},
              {"s", &Key_Bindings_CS::IsBackwardButtonPressing}, {"a", &Key_Bindings_CS::IsLeftButtonPressing},
              {"right", &Key_Bindings_CS::IsRightButtonPressing}, {"space", &Key_Bindings_CS::IsStopButtonPressing},
              {"f", &Key_Bindings_CS::IsFireButtonPressing}};
  for (const Key& k : keys) {
    SCOPED_TRACE(k.name);
    input->QueueKey(k.name, true);
    Step();
    EXPECT_TRUE(*k.flag);
    input->QueueKey(k.name, false);
    Step();
    EXPECT_FALSE(*k.flag);
  }
}

TEST_F(TouchControls, ButtonsAreOnScreenApartAndThumbSizedOnPhonesAndDesktops) {
  for (const ScreenSize s : kScreens) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    Screen::SetSize(s.width, s.height);
    Step();
    std::vector<Rect> rects;
    for (const char* name : kButtons) {
      SCOPED_TRACE(name);
      const GameObject* go = world().FindObject(name);
      ASSERT_NE(go, nullptr);
      const Rect r = ScreenRect(*go);
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.xMax(), float(s.width) + 0.5f);
      EXPECT_LE(r.yMax(), float(s.height) + 0.5f);
      // At least an eighth of the screen's height: about 9 mm on a phone held sideways.
      EXPECT_GE(std::min(r.width, r.height), s.height / 8.0f);
      for (const Rect& other : rects) {
        const bool apart = r.xMax() <= other.x || other.xMax() <= r.x || r.yMax() <= other.y || other.yMax() <= r.y;
        EXPECT_TRUE(apart) << "overlaps an earlier button";
      }
      rects.push_back(r);
    }
    // The pause button sits in the top right corner, the fire button in the bottom right, the
    // drive pad in the bottom left: where thumbs rest.
    const Rect pause = ScreenRect(*world().FindObject("Button_Pause"));
    EXPECT_GT(pause.center().x, 0.85f * s.width);
    EXPECT_GT(pause.center().y, 0.8f * s.height);
    const Rect fire = ScreenRect(*world().FindObject("Button_Fire"));
    EXPECT_GT(fire.center().x, 0.7f * s.width);
    EXPECT_LT(fire.center().y, 0.4f * s.height);
    const Rect forward = ScreenRect(*world().FindObject("Button_Forward"));
    EXPECT_LT(forward.center().x, 0.3f * s.width);
    EXPECT_LT(forward.center().y, 0.6f * s.height);
  }
}

TEST_F(TouchControls, LabelsFitTheirButtonsInEveryLanguage) {
  for (const char* language : {"English", "Russian", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    Start("Bonus_Range");
    Tap("Button_Pause");
    for (const ScreenSize s : {ScreenSize{1280, 720}, ScreenSize{800, 600}}) {
      Screen::SetSize(s.width, s.height);
      Step();
      ExpectLabelsFit(*world().FindObject("Touch_Controls"), 14);
      ExpectLabelsFit(*world().FindObject("Pause_Screen"), 14);
    }
    Screen::SetSize(1280, 720);
  }
}

TEST_F(TouchControls, ThePauseScreenShowsWhilePausedAndItsButtonsResumeOrLeave) {
  auto* controller = Game_Controller_CS::instance.get();
  ASSERT_NE(controller, nullptr);
  auto* pauseCanvas = world().FindObject("Pause_Screen")->GetComponent<Canvas>();
  ASSERT_NE(pauseCanvas, nullptr);
  EXPECT_FALSE(pauseCanvas->enabled()) << "hidden until the game pauses";
  Tap("Button_Pause");
  EXPECT_TRUE(controller->isPaused);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(pauseCanvas->enabled());
  // The screen covers the controls while it is up.
  Press("Button_Forward");
  EXPECT_FALSE(Key_Bindings_CS::IsForwardButtonPressing);
  Lift();
  Tap("Button_Resume");
  EXPECT_FALSE(controller->isPaused);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(pauseCanvas->enabled());
  EXPECT_FALSE(Key_Bindings_CS::IsPauseButtonPressing);

  // Restart reloads the range; the main menu button leaves for the menu, running again. Both
  // fade out first.
  struct Leave {
    const char* button;
    const char* scene;
  } leaves[] = {{"Button_Retry", "Bonus_Range"}, {"Button_Menu", "Menu"}};
  for (const Leave& l : leaves) {
    SCOPED_TRACE(l.button);
    Tap("Button_Pause");
    ASSERT_TRUE(Game_Controller_CS::instance->isPaused);
    const int sceneId = scenes->activeScene().id;
    Tap(l.button);
    StepSeconds(1.5f);  // the fade out runs in real time while the battle stays frozen
    EXPECT_EQ(scenes->activeScene().name, l.scene);
    EXPECT_NE(scenes->activeScene().id, sceneId);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(FlagsSet(), 0) << "no control stays pressed into the next scene";
  }
}

}  // namespace
}  // namespace tb::test
