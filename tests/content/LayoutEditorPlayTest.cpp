// The layout editor opened with the O key in a battle: the battle waits while it is open, its
// properties window's buttons lie apart, and the first slider tap on a selected control counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ContentFixture.h"
#include "platform/ui/Slider.h"

namespace tb::test {
namespace {

constexpr const char* kPanel = "Layout_Editor/Content/Window/Panel";

class LayoutEditorPlay : public ContentFixture {
 protected:
  // The key is down for one step and up for the next, so the game runs a step in each state before
  // the test goes on.
  void PressKey(const char* key) {
    input->QueueKey(key, true);
    Step();
    input->QueueKey(key, false);
    Step();
  }
  // A wrong path is reported by name, but the test carries on and the callers dereference the
  // result at once, so pass only paths that must exist here.
  GameObject* Find(const std::string& path) {
    GameObject* go = world().FindObject(path);
    EXPECT_NE(go, nullptr) << path;
    return go;
  }
  // A tap at fraction n along a slider's rectangle.
  void TapSlider(const std::string& path, float n) {
    // With n = 0.95, a slider at x = 100 that is 200 wide is tapped at x = 290, halfway up its
    // height.
    const Rect r = ScreenRect(*Find(path));
    PressAt({r.x + r.width * n, r.y + r.height * 0.5f});
    Lift();
  }
};

TEST_F(LayoutEditorPlay, TheBattleWaitsWhileTheEditorIsOpenAndTheFirstSliderTapCounts) {
  Start("Battle_Training");
  StepSeconds(1.5f);
  // The running scale is checked first, so the zero below can be put down to the editor.
  ASSERT_EQ(Time::timeScale(), 1);
  PressKey("o");
  ASSERT_TRUE(Find("Layout_Editor/Content")->activeInHierarchy());
  EXPECT_EQ(Time::timeScale(), 0);
  // Read once the editor is open, and used again at the end to show that time moves on after
  // closing.
  const float battleClock = Time::time();
  StepSeconds(1);
  EXPECT_EQ(Time::time(), battleClock) << "the battle stands still while editing";

  // Select Fire by tapping its mark (off its centre handle).
  const Rect mark = ScreenRect(*Find("Layout_Editor/Content/Marks_Panel/Button_Fire [Mark]"));
  PressAt({mark.x + mark.width * 0.5f, mark.y + mark.height * 0.25f});
  Lift();
  ASSERT_TRUE(Find(kPanel)->activeInHierarchy());

  std::vector<std::string> parts = {"Toggle", "Sliders/Opacity", "Sliders/Size", "Button_Up", "Button_Left",
                                    "Button_Right", "Button_Down", "Button_Reset", "Button_Close"};
  const Rect panel = ScreenRect(*Find(kPanel));
  for (size_t i = 0; i < parts.size(); ++i) {
    const Rect a = ScreenRect(*Find(std::string(kPanel) + "/" + parts[i]));
    EXPECT_TRUE(a.x >= panel.x && a.y >= panel.y && a.x + a.width <= panel.x + panel.width &&
                a.y + a.height <= panel.y + panel.height)
        << parts[i] << " inside the window";
    // Starting at i + 1 compares each pair once: nine parts make 36 pairs.
    for (size_t j = i + 1; j < parts.size(); ++j)
      EXPECT_FALSE(Overlap(a, ScreenRect(*Find(std::string(kPanel) + "/" + parts[j])))) << parts[i] << " / " << parts[j];
  }

  auto* fire = dynamic_cast<RectTransform*>(&Find("Touch_Controls/Button_Fire")->transform());
  // A copy taken before the tap, since the tap changes the control's size.
  const Vector2 authored = fire->sizeDelta();
  const std::string size = std::string(kPanel) + "/Sliders/Size/Slider";
  TapSlider(size, 0.95f);
  // The expected width follows the value the slider really took: at 1.45, a control authored 200
  // wide must measure 290, give or take half a unit.
  const float factor = Find(size)->GetComponent<Slider>()->value();
  EXPECT_GT(factor, 1.4f);
  EXPECT_NEAR(fire->sizeDelta().x, authored.x * factor, 0.5f) << "the first tap resizes the control";

  Tap("Layout_Editor/Content/Toolbar/Button_Cancel");
  // Looked up directly because Find would fail the test on the null expected here.
  EXPECT_EQ(world().FindObject("Layout_Editor/Content"), nullptr) << "the editor is closed";
  EXPECT_EQ(Time::timeScale(), 1);
  StepSeconds(0.5f);
  EXPECT_GT(Time::time(), battleClock);
}

}  // namespace
}  // namespace tb::test
