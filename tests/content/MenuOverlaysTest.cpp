// One window at a time in the menu: while the calendar is open, the overlays that sort above it
// (the language picker, the shop button) are dimmed and take no touches, and none of them covers
// its close button; the shop's turning preview never stands in the menu's display tank.
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "battle/ModalWindow.h"
#include "localization/Language.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace tb::test {
namespace {

constexpr const char* kDaily = "Menu_Canvas/Daily_Window";
constexpr const char* kOverlays[] = {"Language_Picker", "Shop_Panel/Shop_Button"};

class MenuOverlays : public ContentFixture {
 protected:
  bool Shown(const std::string& path) {
    GameObject* go = world().FindObject(path);
    return go && go->activeInHierarchy();
  }
  float Alpha(const std::string& path) {
    GameObject* go = world().FindObject(path);
    EXPECT_NE(go, nullptr) << path;
    CanvasGroup* group = go ? go->GetComponent<CanvasGroup>() : nullptr;
    return group ? group->alpha : 1;
  }
};

TEST_F(MenuOverlays, TheCalendarBlocksAndDimsTheOverlaysAboveItUntilItCloses) {
  Start();
  StepSeconds(1);
  if (!Shown(kDaily)) Tap("Menu_Canvas/Coins_Panel/Button_Daily");
  ASSERT_TRUE(Shown(kDaily));
  const Rect close = ScreenRect(*world().FindObject(std::string(kDaily) + "/Frame/Button_Close"));
  for (const char* overlay : kOverlays) {
    SCOPED_TRACE(overlay);
    EXPECT_LT(Alpha(overlay), 0.5f) << "dimmed";
    for (Button* b : world().FindObject(overlay)->GetComponentsInChildren<Button>())
      EXPECT_FALSE(Overlap(ScreenRect(b->gameObject()), close)) << b->gameObject().path() << " covers the window's close button";
  }
  // Taps on the overlays do nothing while the calendar is open.
  Tap("Shop_Panel/Shop_Button/Button_Shop");
  EXPECT_FALSE(Shown("Shop_Panel/Shop")) << "the shop does not open over the calendar";
  const std::string language = Language::GetLanguage();
  Tap("Language_Picker/Picker/Button_Right");
  StepSeconds(1);
  EXPECT_EQ(Language::GetLanguage(), language);
  EXPECT_TRUE(Shown(kDaily));

  Tap(std::string(kDaily) + "/Frame/Button_Close");
  EXPECT_FALSE(Shown(kDaily));
  for (const char* overlay : kOverlays) EXPECT_EQ(Alpha(overlay), 1) << overlay;
  Tap("Shop_Panel/Shop_Button/Button_Shop");
  ASSERT_TRUE(Shown("Shop_Panel/Shop"));
  EXPECT_FALSE(Shown("Display_Tank")) << "the menu's tank makes room for the shop's preview";
  Tap("Shop_Panel/Shop/Canvas/Window/Button_Close");
  EXPECT_FALSE(Shown("Shop_Panel/Shop"));
  EXPECT_TRUE(Shown("Display_Tank"));
}

}  // namespace
}  // namespace tb::test
