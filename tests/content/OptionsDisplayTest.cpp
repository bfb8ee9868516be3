// The display options in the menu's options window, tapped as a finger does: shadows off, low and
// high reach the picture from the next frame on, the window mode is kept, and both come back after
// a restart; every row's buttons lie apart inside the page and their labels fit, in each language.
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "battle/Display_Options_CS.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"

namespace tb::test {
namespace {

constexpr const char* kPage = "Options_Panel/Window/Options_Display";

class OptionsDisplay : public ContentFixture {
 protected:
  void OpenDisplayPage() {
    StepSeconds(1);
    if (world().FindObject("Menu_Canvas/Daily_Window")) Tap("Menu_Canvas/Daily_Window/Frame/Button_Close");
    Tap("Menu_Canvas/Button_Options");
    Tap("Options_Panel/Window/Tabs/Tab_Display");
    ASSERT_NE(world().FindObject(kPage), nullptr);
  }
};

TEST_F(OptionsDisplay, ShadowsAndWindowModeTakeEffectAtOnceAndAreKept) {
  Start();
  OpenDisplayPage();
  RenderSystem* render = RenderSystem::Current();
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(render->shadowQuality(), ShadowQuality::High);
  EXPECT_TRUE(render->environment().shadows) << "the menu's sun casts shadows";
  Tap(std::string(kPage) + "/Shadows/Shadows_Off");
  Step();
  EXPECT_EQ(render->shadowQuality(), ShadowQuality::Off);
  EXPECT_FALSE(render->environment().shadows);
  Tap(std::string(kPage) + "/Shadows/Shadows_Low");
  Step();
  EXPECT_TRUE(render->environment().shadows);
  EXPECT_FALSE(render->environment().softShadows);
  Tap(std::string(kPage) + "/Window_Mode/Fullscreen");
  EXPECT_TRUE(Display_Options_CS::StoredFullscreen());

  Start();  // a restart
  EXPECT_EQ(RenderSystem::Current()->shadowQuality(), ShadowQuality::Low);
  EXPECT_TRUE(Display_Options_CS::StoredFullscreen());
}

TEST_F(OptionsDisplay, EveryRowsButtonsLieApartAndTheirLabelsFitInEveryLanguage) {
  for (const std::string language : {"English", "Russian", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    Start();
    OpenDisplayPage();
    GameObject* page = world().FindObject(kPage);
    const Rect area = ScreenRect(*page);
    std::vector<Button*> buttons = page->GetComponentsInChildren<Button>();
    EXPECT_EQ(buttons.size(), 10u);  // frame cap 3, shadows 3, window 2, FPS counter 2
    for (size_t i = 0; i < buttons.size(); ++i) {
      const Rect r = ScreenRect(buttons[i]->gameObject());
      EXPECT_TRUE(r.x >= area.x && r.xMax() <= area.xMax() && r.y >= area.y && r.yMax() <= area.yMax())
          << buttons[i]->gameObject().path();
      for (size_t j = i + 1; j < buttons.size(); ++j)
        EXPECT_FALSE(Overlap(r, ScreenRect(buttons[j]->gameObject())))
            << buttons[i]->gameObject().path() << " / " << buttons[j]->gameObject().path();
    }
    ExpectLabelsFit(*page, 12);
  }
}

}  // namespace
}  // namespace tb::test
