// The controls card of the menu: it shows itself on the first start once the calendar is closed,
// leaves the menu's buttons pressable, stays away after it was dismissed (also after a restart),
// comes back from the help button, and its lines fit their boxes in every language the game ships.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFixture.h"
#include "platform/ui/Button.h"

namespace tb::test {
namespace {

constexpr const char* kCard = "Hint_Screen/Card";

class HintScreenContent : public ContentFixture {
 protected:
  // The menu as a player first sees it: the advert closed, then the calendar.
  void OpenMenu(const std::string& date = "2026-03-01") {
    Start("", date);
    StepSeconds(1.5f);
    CloseAdvert();
    if (world().FindObject("Menu_Canvas/Daily_Window")) {
      EXPECT_EQ(world().FindObject(kCard), nullptr) << "the card waits while the calendar is open";
      Tap("Menu_Canvas/Daily_Window/Frame/Button_Close");
    }
    Step();
  }
  bool CardShown() { return world().FindObject(kCard) != nullptr; }
};

TEST_F(HintScreenContent, FirstStartShowsTheCardUntilItIsDismissedForGood) {
  OpenMenu();
  ASSERT_TRUE(CardShown());
  // The card takes pointers only on itself: every button of the menu is still reachable.
  GameObject* menu = world().FindObject("Menu_Canvas");
  ASSERT_NE(menu, nullptr);
  int buttons = 0;
  for (Button* b : menu->GetComponentsInChildren<Button>()) {
    if (!b->gameObject().activeInHierarchy()) continue;
    SCOPED_TRACE(b->gameObject().path());
    EXPECT_TRUE(IsSelfOrBelow(ui->Raycast(CentreOf(b->gameObject().path())), &b->gameObject()));
    ++buttons;
  }
  EXPECT_GE(buttons, 6);
  // The options window opens over the menu: the card gives way and comes back afterwards.
  Tap("Button_Options");
  EXPECT_FALSE(CardShown());
  Tap("Options_Panel/Window/Button_Close");
  Step();
  EXPECT_TRUE(CardShown());

  Tap("Button_Hint_Close");
  EXPECT_FALSE(CardShown());
  EXPECT_EQ(KeyValueStore::Instance().GetInt("hintScreenShown"), 1);
  // The next start (the next day: the calendar opens again) keeps it away.
  OpenMenu("2026-03-02");
  StepSeconds(1);
  EXPECT_FALSE(CardShown());
  // The help button brings it back, and its close button hides it again.
  Tap("Button_Help");
  EXPECT_TRUE(CardShown());
  Tap("Button_Hint_Close");
  EXPECT_FALSE(CardShown());
}

TEST_F(HintScreenContent, EveryLineIsTranslatedAndFitsInEveryLanguage) {
  for (const char* language : {"English", "Russian", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    log::Capture log;
    OpenMenu();
    GameObject* card = world().FindObject(kCard);
    ASSERT_NE(card, nullptr);
    for (const log::Capture::Line& line : log.Lines()) EXPECT_NE(line.level, log::Level::Error) << line.text;
    for (const ScreenSize s : {ScreenSize{1280, 720}, ScreenSize{1920, 1080}, ScreenSize{2340, 1080}}) {
      SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
      Screen::SetSize(s.width, s.height);
      Step();
      ExpectLabelsFit(*card, 13);
      // Each block's icon keeps clear of its heading and its lines.
      for (const char* block : {"Touch", "Keyboard", "Gamepad"}) {
        const std::string path = std::string("Hint_Screen/Card/Panel/") + block;
        const Rect heading = ScreenRect(*world().FindObject(path + "/Heading"));
        const Rect text = ScreenRect(*world().FindObject(path + "/Text"));
        for (const RectTransform* part : world().FindObject(path + "/Icon")->GetComponentsInChildren<RectTransform>()) {
          const Rect r = ScreenRect(part->gameObject());
          EXPECT_TRUE(r.xMax() <= text.x && r.xMax() <= heading.x) << part->gameObject().path();
        }
      }
    }
    Screen::SetSize(1280, 720);
    const std::string title = world().FindObject("Hint_Screen/Card/Panel/Title")->GetComponent<Text>()->text();
    // The keyboard's lines name the mouse and the layout editor's key, the touch lines the zoom.
    const std::string keyboard = world().FindObject("Hint_Screen/Card/Panel/Keyboard/Text")->GetComponent<Text>()->text();
    EXPECT_NE(keyboard.find("O "), std::string::npos) << keyboard;
    if (std::string(language) == "English") {
      EXPECT_NE(keyboard.find("mouse"), std::string::npos) << keyboard;
      EXPECT_NE(world().FindObject("Hint_Screen/Card/Panel/Touch/Text")->GetComponent<Text>()->text().find("Zoom"),
                std::string::npos);
    }
    if (std::string(language) == "Russian") {
      EXPECT_EQ(title, "Управление");
    }
    if (std::string(language) == "German") {
      EXPECT_EQ(title, "Steuerung");
    }
  }
}

}  // namespace
}  // namespace tb::test
