// The battle's whole head-up display laid out on desktop windows and a phone held sideways (and
// the own durability on 4:3 windows too): the touch controls, the own durability and the reload ring, the score (kill counter,
// both tank lists with their rows) and the lock area stay on screen and clear of each other, the
// score's labels fit and stay readable in every language, and on a phone's density the controls
// are thumb-sized and their captions readable.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFixture.h"
#include "platform/ui/Canvas.h"

namespace tb::test {
namespace {

// 16:9 desktops, and a 19.5:9 phone of about 400 pixels per inch.
const ScreenSize kHudScreens[] = {{1280, 720}, {1920, 1080}, {2340, 1080}};

// The touch controls (the buttons and the lock area that frames the middle of the screen), the
// own durability, the reload ring and the score with its tables folded, as a battle opens;
// Panel_Camera takes the free screen and is left out, so is the pad's round backdrop.
const char* const kWidgets[] = {"Button_Forward",   "Button_Backward",   "Button_Left",     "Button_Right",
                                "Button_Stop",      "Button_Fire",       "Button_Aim",      "Button_Zoom",
                                "Button_Pause",     "Button_Lock_Left",  "Button_Lock_Right", "Button_Lock_Off",
                                "Panel_Lock",       "Durability_Bar",    "Kill_Counter",    "Allies_List",
                                "Enemies_List",     "Reloading_Circle"};

Rect Union(const Rect& a, const Rect& b) {
  const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return Rect{x, y, std::max(a.xMax(), b.xMax()) - x, std::max(a.yMax(), b.yMax()) - y};
}

bool Apart(const Rect& a, const Rect& b) {
  return a.xMax() <= b.x || b.xMax() <= a.x || a.yMax() <= b.y || b.yMax() <= a.y;
}

// Whether go lies below the object named name.
bool IsInside(const GameObject& go, const std::string& name) {
  for (const Transform* t = go.transform().parent(); t; t = t->parent())
    if (t->gameObject().name() == name) return true;
  return false;
}

class BattleHudLayout : public ContentFixture, public testing::WithParamInterface<const char*> {};

TEST_P(BattleHudLayout, NothingOverlapsOnDesktopsAndPhones) {
  Start(GetParam());
  StepSeconds(1);
  for (const ScreenSize s : kHudScreens) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    Screen::SetSize(s.width, s.height);
    Step();
    std::vector<std::pair<std::string, Rect>> placed;
    for (const char* name : kWidgets) {
      SCOPED_TRACE(name);
      const GameObject* go = world().FindObject(name);
      ASSERT_NE(go, nullptr);
      Rect r = ScreenRect(*go);
      // A tank list reaches down to its last row while it is unfolded.
      if (const Transform* rows = go->transform().Find("Rows"); rows && rows->gameObject().activeInHierarchy())
        r = Union(r, ScreenRect(rows->gameObject()));
      EXPECT_GE(r.x, -0.5f);
      EXPECT_GE(r.y, -0.5f);
      EXPECT_LE(r.xMax(), float(s.width) + 0.5f);
      EXPECT_LE(r.yMax(), float(s.height) + 0.5f);
      // The lock cycle controls sit in the lock area's top corners, over it.
      for (const auto& [other, rect] : placed) {
        if (IsInside(*go, other) || IsInside(*world().FindObject(other), name)) continue;
        EXPECT_TRUE(Apart(r, rect)) << "overlaps " << other;
      }
      placed.emplace_back(name, r);
    }
  }
  Screen::SetSize(1280, 720);
}

// On 4:3 windows, whose reference width is narrower, the own durability keeps clear of the
// buttons beside it and below the lock area.
TEST_P(BattleHudLayout, TheDurabilityBarKeepsClearOfTheButtonsOn4To3Windows) {
  Start(GetParam());
  StepSeconds(1);
  for (const ScreenSize s : {ScreenSize{1024, 768}, ScreenSize{1600, 1200}, ScreenSize{1280, 720}}) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    Screen::SetSize(s.width, s.height);
    Step();
    const Rect bar = ScreenRect(*world().FindObject("Durability_Bar"));
    EXPECT_GE(bar.x, 0.0f);
    EXPECT_GE(bar.y, 0.0f);
    for (const char* name : {"Button_Aim", "Button_Fire", "Button_Zoom", "Button_Right", "Panel_Lock", "Reloading_Circle"}) {
      EXPECT_TRUE(Apart(bar, ScreenRect(*world().FindObject(name)))) << "overlaps " << name;
    }
  }
  Screen::SetSize(1280, 720);
}

// Unfolded, the tables stay at the sides: clear of the middle of the view (the lock area), of the
// score counter and of each other, and on screen.
TEST_P(BattleHudLayout, UnfoldedScoreTablesKeepOffTheMiddle) {
  Start(GetParam());
  StepSeconds(1);
  Tap("Allies_List", 2);
  for (const ScreenSize s : kHudScreens) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    Screen::SetSize(s.width, s.height);
    Step();
    std::vector<std::pair<std::string, Rect>> placed;
    for (const char* name : {"Panel_Lock", "Kill_Counter", "Allies_List", "Enemies_List"}) {
      SCOPED_TRACE(name);
      const GameObject* go = world().FindObject(name);
      ASSERT_NE(go, nullptr);
      Rect r = ScreenRect(*go);
      if (const Transform* rows = go->transform().Find("Rows")) {
        ASSERT_TRUE(rows->gameObject().activeInHierarchy()) << "unfolded";
        r = Union(r, ScreenRect(rows->gameObject()));
      }
      EXPECT_GE(r.x, -0.5f);
      EXPECT_LE(r.xMax(), float(s.width) + 0.5f);
      EXPECT_GE(r.y, -0.5f);
      for (const auto& [other, rect] : placed) EXPECT_TRUE(Apart(r, rect)) << "overlaps " << other;
      placed.emplace_back(name, r);
    }
  }
  Screen::SetSize(1280, 720);
}

TEST_P(BattleHudLayout, ScoreLabelsFitInEveryLanguage) {
  for (const char* language : {"English", "Russian", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    Start(GetParam());
    StepSeconds(1);
    Tap("Allies_List", 2);  // the tables unfolded, with the tanks' names
    for (const ScreenSize s : kHudScreens) {
      SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
      Screen::SetSize(s.width, s.height);
      Step();
      ExpectLabelsFit(*world().FindObject("Score_Canvas"), 13);
      ExpectLabelsFit(*world().FindObject("Touch_Controls"), 14);
    }
    Screen::SetSize(1280, 720);
  }
}

// A 6.5-inch phone held sideways: 2340 x 1080 pixels at about 400 pixels per inch.
TEST_P(BattleHudLayout, ControlsAreThumbSizedAndCaptionsReadableOnAPhone) {
  constexpr float kPixelsPerMm = 400 / 25.4f;
  Start(GetParam(), "2026-03-01", 2340, 1080);
  StepSeconds(1);
  const float scale = world().FindObject("Touch_Controls")->GetComponent<Canvas>()->rootCanvas()->scaleFactor();
  for (const char* name : {"Button_Forward", "Button_Backward", "Button_Left", "Button_Right", "Button_Stop", "Button_Fire",
                           "Button_Aim", "Button_Zoom", "Button_Pause", "Button_Lock_Left", "Button_Lock_Right",
                           "Button_Lock_Off"}) {
    SCOPED_TRACE(name);
    const Rect r = ScreenRect(*world().FindObject(name));
    // A thumb's pad is about 9 mm across.
    EXPECT_GE(std::min(r.width, r.height) / kPixelsPerMm, 9.0f);
  }
  // Captions and the score's numbers at 11 sp and more (an em of at least 1.75 mm).
  for (const char* root : {"Touch_Controls", "Kill_Counter"})
    for (Text* t : world().FindObject(root)->GetComponentsInChildren<Text>()) {
      if (t->text().empty()) continue;
      SCOPED_TRACE(t->gameObject().path());
      EXPECT_GE(float(t->fontSize) * scale / kPixelsPerMm, 1.75f);
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, BattleHudLayout, testing::Values("Battle_Plains", "Battle_Town"));

}  // namespace
}  // namespace tb::test
