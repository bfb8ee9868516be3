// The main menu as the program opens it: what it shows at phone and desktop sizes, and that each
// of its widgets does its job through the wallet, the calendar, the adverts and the scene index.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ContentFixture.h"
#include "economy/DayliRewardManager.h"
#include "economy/DayliReward_ItemPanel.h"
#include "economy/DayliReward_SceneLoader.h"
#include "economy/ItemDeyliReward.h"
#include "economy/MoneySystem.h"
#include "economy/Utility.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace tb::test {
namespace {

constexpr const char* kSlots = "Menu_Canvas/Daily_Window/Frame/Content";

class Menu : public ContentFixture {
 protected:
  int Money() { return MoneySystem::Instance()->CurrentMoney(); }
  // A day's tile, made by the calendar in the window's row.
  std::string Slot(int day) { return std::string(kSlots) + "/Day_" + std::to_string(day); }
  DayliReward_ItemPanel* TopTile(int day) {
    GameObject* tile = world().FindObject(Slot(day));
    return tile ? tile->GetComponent<DayliReward_ItemPanel>() : nullptr;
  }
  void Claim(int day) { Tap(Slot(day) + "/Claim"); }
  std::string Label(const std::string& button) {
    return world().FindObject(button + "/Label")->GetComponent<Text>()->text();
  }
  bool Interactable(const std::string& button) {
    GameObject* go = world().FindObject(button);
    return go && go->GetComponent<Button>()->IsInteractable();
  }
  // Closes the calendar window when it is open (it opens by itself on a day with a claim).
  void CloseCalendar() {
    if (world().FindObject("Menu_Canvas/Daily_Window")) Tap("Menu_Canvas/Daily_Window/Frame/Button_Close");
  }
  // Starts the menu on each day of March from the 1st to `last`, claiming nothing.
  void StartDaysUpTo(int last) {
    for (int day = 1; day <= last; ++day) Start("", "2026-03-0" + std::to_string(day));
  }
};

TEST_F(Menu, IsTheFirstSceneAndLoadsCleanlyWithNoAdvertBeforeAnything) {
  log::Capture log;
  Start();
  EXPECT_EQ(scenes->activeScene().name, "Menu");
  EXPECT_EQ(scenes->activeScene().buildIndex, 0);
  StepSeconds(2);
  EXPECT_EQ(log.Count(log::Level::Error), 0);
  EXPECT_EQ(log.Count(log::Level::Warning), 0);
  EXPECT_FALSE(log.Contains("Interstitial was loaded."));
  EXPECT_EQ(world().FindObject("Advert_Close"), nullptr) << "no interstitial at the program's start";
  // The first start of all opens the calendar with day 1 to claim.
  EXPECT_TRUE(world().FindObject("Menu_Canvas/Daily_Window") != nullptr);
}

// Phone screens in landscape and desktop windows.

// Every active button lies on the screen, is tall enough to hit and keeps clear of its siblings;
// every label fits its box and is drawn at least 14 pixels high.
void ExpectReadable(const GameObject& root, const ScreenSize& s) {
  const auto* canvas = root.GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  std::vector<Button*> buttons = root.GetComponentsInChildren<Button>();
  ASSERT_FALSE(buttons.empty());
  for (Button* b : buttons) {
    SCOPED_TRACE(b->gameObject().path());
    const Rect r = ScreenRect(b->gameObject());
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.xMax(), float(s.width) + 0.5f);
    EXPECT_LE(r.yMax(), float(s.height) + 0.5f);
    EXPECT_GE(r.height, s.height / 14.0f);
    for (Button* other : buttons) {
      if (other == b || other->transform().parent() != b->transform().parent()) continue;
      const Rect o = ScreenRect(other->gameObject());
      EXPECT_TRUE(r.xMax() <= o.x || o.xMax() <= r.x || r.yMax() <= o.y || o.yMax() <= r.y)
          << "overlaps " << other->gameObject().name();
    }
  }
  ExpectLabelsFit(root, 14);
}

// In each language the game ships, at each size.
TEST_F(Menu, EveryScreenIsReadableAtPhoneAndDesktopSizesInEveryLanguage) {
  for (const char* language : {"English", "Russian", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    Start();
    StepSeconds(1.5f);
    CloseAdvert();
    const std::vector<const char*> windows = {"", "Button_Daily", "Button_Options"};
    for (const char* opener : windows) {
      SCOPED_TRACE(*opener ? opener : "main screen");
      CloseCalendar();
      if (world().FindObject("Options_Panel")) Tap("Options_Panel/Window/Button_Close");
      if (*opener) Tap(opener);
      // The options window is a canvas of its own over the menu's.
      GameObject* canvas = world().FindObject(std::string(opener) == "Button_Options" ? "Options_Panel" : "Menu_Canvas");
      ASSERT_NE(canvas, nullptr);
      for (const ScreenSize s : kScreens) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        Screen::SetSize(s.width, s.height);
        Step();
        ExpectReadable(*canvas, s);
      }
      Screen::SetSize(1280, 720);
    }
  }
}

TEST_F(Menu, TheCalendarShowsTheShippedWeekOneTilePerDayInARow) {
  Start();
  Result<std::vector<ItemDeyliReward>> week = LoadDayliRewards("DailyRewards");
  ASSERT_TRUE(week) << week.error();
  ASSERT_EQ(week->size(), 7u);
  const int bonus = scenes->BuildIndexOf("Bonus_Range");
  ASSERT_GT(bonus, 0);
  const std::vector<DayliRewardManager*> managers = world().FindObjectsOfType<DayliRewardManager>();
  ASSERT_EQ(managers.size(), 1u) << "one calendar for the whole week";
  DayliRewardManager* main = managers[0];
  ASSERT_EQ(main->Rewards.size(), 7u);
  EXPECT_EQ(world().FindObject(kSlots)->transform().childCount(), 7);
  Step();
  for (int day = 1; day <= 7; ++day) {
    SCOPED_TRACE(day);
    const ItemDeyliReward& shipped = (*week)[size_t(day - 1)];
    if (shipped.TypeReward == ItemDeyliReward::Type::SCENE) {
      EXPECT_EQ(shipped.Reward, bonus);
    }
    const ItemDeyliReward& given = main->Rewards[size_t(day - 1)];
    EXPECT_EQ(given.SpriteItem, shipped.SpriteItem);
    EXPECT_EQ(given.TypeReward, shipped.TypeReward);
    EXPECT_EQ(given.Reward, shipped.Reward);
    DayliReward_ItemPanel* top = TopTile(day);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->id, day);
    EXPECT_EQ(top->stage(), day == 1 ? DayliRewardStage::Unlock : DayliRewardStage::Lock);
    // Side by side, day 1 on the left, inside the window's frame.
    const Rect r = ScreenRect(top->gameObject());
    const Rect frame = ScreenRect(*world().FindObject("Menu_Canvas/Daily_Window/Frame"));
    EXPECT_GE(r.x, frame.x);
    EXPECT_LE(r.xMax(), frame.xMax());
    if (day > 1) {
      EXPECT_GE(r.x, ScreenRect(TopTile(day - 1)->gameObject()).xMax());
    }
    const std::string prize = world().FindObject(Slot(day) + "/Prize")->GetComponent<Text>()->text();
    EXPECT_EQ(prize, shipped.TypeReward == ItemDeyliReward::Type::SCENE ? "Ticket"
                                                                         : "+" + std::to_string(shipped.Reward) + " coins");
  }
  EXPECT_EQ(world().FindObject("Button_Bonus_Range")->GetComponent<DayliReward_SceneLoader>()->BuildIndexScene, bonus);
}

// The calendar is evaluated when the menu opens: a claim made after midnight with the menu still
// open pays the day it shows, and the next opening counts the new day on from there.
TEST_F(Menu, AClaimAfterMidnightWithTheMenuOpenKeepsTheProgress) {
  StartDaysUpTo(2);
  StepSeconds(1.5f);
  CloseAdvert();
  ASSERT_EQ(TopTile(2)->stage(), DayliRewardStage::Unlock);
  Claim(1);
  ASSERT_TRUE(SystemInfo::SetDate(2026, 3, 3));
  StepSeconds(1);
  Claim(2);
  EXPECT_EQ(Money(), 100 + 150);
  auto* calendar = world().FindObjectsOfType<DayliRewardManager>().front();
  EXPECT_EQ(calendar->DayliRewardCounter(), 2);
  Start("", "2026-03-03");
  StepSeconds(1.5f);
  CloseAdvert();
  EXPECT_EQ(world().FindObjectsOfType<DayliRewardManager>().front()->DayliRewardCounter(), 3);
  EXPECT_EQ(TopTile(1)->stage(), DayliRewardStage::Collected);
  EXPECT_EQ(TopTile(2)->stage(), DayliRewardStage::Collected);
  EXPECT_EQ(TopTile(3)->stage(), DayliRewardStage::Unlock);
  for (int day = 4; day <= 7; ++day) EXPECT_EQ(TopTile(day)->stage(), DayliRewardStage::Lock) << day;
  Claim(3);
  EXPECT_EQ(Money(), 100 + 150 + 200);
}

TEST_F(Menu, ADayFourTicketOpensTheBonusRangeForOneVisit) {
  StartDaysUpTo(4);
  StepSeconds(1.5f);
  CloseAdvert();
  const int bonus = scenes->BuildIndexOf("Bonus_Range");
  CloseCalendar();
  Tap("Button_Bonus_Range");
  Step(2);
  EXPECT_EQ(scenes->activeScene().name, "Menu") << "no ticket yet";
  Tap("Button_Daily");
  ASSERT_EQ(TopTile(4)->stage(), DayliRewardStage::Unlock);
  Claim(4);
  EXPECT_TRUE(Utility::GetUnlockScene(bonus));
  EXPECT_EQ(Money(), 0) << "a ticket day pays no coins";
  CloseCalendar();
  Tap("Button_Bonus_Range");
  Step(2);
  EXPECT_EQ(scenes->activeScene().name, "Bonus_Range");
  EXPECT_FALSE(Utility::GetUnlockScene(bonus)) << "the visit uses the ticket";
  scenes->LoadScene("Menu");
  Step(2);
  ASSERT_EQ(scenes->activeScene().name, "Menu");
  Tap("Button_Bonus_Range");
  Step(2);
  EXPECT_EQ(scenes->activeScene().name, "Menu");
}

TEST_F(Menu, CoinButtonsEarnAndSpendThroughTheWallet) {
  Start();
  StepSeconds(1.5f);
  CloseAdvert();
  CloseCalendar();
  // Free coins: once for ever.
  Tap("Button_Free_Coins");
  Tap("Button_Free_Coins");
  EXPECT_EQ(Money(), 100);
  EXPECT_EQ(Label("Menu_Canvas/Coins_Panel/Button_Free_Coins"), "Collected");
  EXPECT_FALSE(Interactable("Menu_Canvas/Coins_Panel/Button_Free_Coins"));
  // The badge costs 500: not pressable before the wallet holds it.
  const std::string badge = "Menu_Canvas/Coins_Panel/Button_Badge";
  EXPECT_FALSE(Interactable(badge));
  MoneySystem::Instance()->AddMoney(450);
  Step();
  EXPECT_TRUE(Interactable(badge));
  Tap(badge);
  EXPECT_EQ(Money(), 50);
  EXPECT_EQ(Label(badge), "Veteran badge: bought");
  EXPECT_FALSE(Interactable(badge)) << "the bought badge rests";
  Tap(badge);
  EXPECT_EQ(Money(), 50) << "bought once";
  // A rewarded advert watched to its end pays the network's 50 coins once.
  Tap("Button_Advert");
  StepSeconds(2);
  ASSERT_NE(world().FindObject("Advert_Close"), nullptr) << "the rewarded advert is up";
  StepSeconds(6);
  EXPECT_EQ(Money(), 100);
  EXPECT_EQ(world().FindObject("Advert_Close"), nullptr);

  Start("", "2026-03-01");
  StepSeconds(1.5f);
  CloseAdvert();
  CloseCalendar();
  EXPECT_EQ(Money(), 100) << "the balance is kept";
  Tap("Button_Free_Coins");
  EXPECT_EQ(Money(), 100) << "the free coins were given once for ever";
  EXPECT_EQ(Label(badge), "Veteran badge: bought");
}

// The active objects of the menu's canvas, by path.
std::vector<std::string> ActivePaths(const GameObject& root) {
  std::vector<std::string> paths;
  for (const Transform* t : root.GetComponentsInChildren<Transform>())
    if (t->gameObject().activeInHierarchy()) paths.push_back(t->gameObject().path());
  return paths;
}

// "How to play" opens the controls card and nothing else; the card's button closes it.
TEST_F(Menu, HelpOpensTheControlsCardOnlyAndExitQuits) {
  Start();
  StepSeconds(1.5f);
  CloseAdvert();
  CloseCalendar();
  Step();
  Tap("Button_Hint_Close");  // the first start's card
  ASSERT_EQ(world().FindObject("Hint_Screen/Card"), nullptr);
  const std::vector<std::string> before = ActivePaths(*world().FindObject("Menu_Canvas"));
  Tap("Button_Help");
  EXPECT_NE(world().FindObject("Hint_Screen/Card"), nullptr);
  EXPECT_EQ(ActivePaths(*world().FindObject("Menu_Canvas")), before) << "no window of the menu opens with it";
  EXPECT_EQ(world().FindObject("Help_Window"), nullptr);
  Tap("Button_Hint_Close");
  EXPECT_EQ(world().FindObject("Hint_Screen/Card"), nullptr);
  Tap("Button_Exit");
  EXPECT_TRUE(world().quitRequested());
}

// Overlap by more than half a pixel: neighbours that touch are apart.
bool OverlapBeyondHalfAPixel(const Rect& a, const Rect& b) {
  return a.x < b.xMax() - 0.5f && b.x < a.xMax() - 0.5f && a.y < b.yMax() - 0.5f && b.y < a.yMax() - 0.5f;
}

// The first start at 4:3, 16:9 and a long phone: the title, wallet, language picker, panels and
// buttons of the menu's canvases keep clear of each other; the controls card lies on screen,
// centred, over everything else, and leaves every button of the menu pressable at its centre.
// From 16:9 on it sits between the panels without covering any of them.
TEST_F(Menu, TheStartScreenKeepsClearAtEveryShapeWithTheCardOnTopAndCentred) {
  for (const char* language : {"English", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    Start();
    StepSeconds(1.5f);
    CloseAdvert();
    CloseCalendar();
    Step();
    GameObject* card = world().FindObject("Hint_Screen/Card/Panel");
    ASSERT_NE(card, nullptr) << "the first start shows the controls card";
    const Canvas* cardCanvas = card->GetComponentInParent<Canvas>()->rootCanvas();
    const ScreenSize sizes[] = {{1024, 768}, {1280, 960}, {1280, 720}, {1920, 1080}, {2340, 1080}};
    for (const ScreenSize s : sizes) {
      SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
      Screen::SetSize(s.width, s.height);
      Step();
      // The blocks of the menu: every active child of its canvases that does not fill the screen.
      std::vector<const GameObject*> blocks;
      for (const char* root : {"Menu_Canvas", "Language_Picker", "Shop_Panel/Shop_Button"}) {
        GameObject* go = world().FindObject(root);
        ASSERT_NE(go, nullptr) << root;
        EXPECT_LT(go->GetComponentInParent<Canvas>()->rootCanvas()->sortingOrder(), cardCanvas->sortingOrder()) << root;
        for (int i = 0; i < go->transform().childCount(); ++i) {
          const GameObject& child = go->transform().GetChild(i)->gameObject();
          if (child.activeInHierarchy() && ScreenRect(child).width < 0.9f * float(s.width)) blocks.push_back(&child);
        }
      }
      EXPECT_GE(blocks.size(), 9u);
      for (size_t i = 0; i < blocks.size(); ++i) {
        const Rect r = ScreenRect(*blocks[i]);
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= float(s.width) + 0.5f && r.yMax() <= float(s.height) + 0.5f)
            << blocks[i]->path() << " leaves the screen";
        for (size_t j = i + 1; j < blocks.size(); ++j) {
          EXPECT_FALSE(OverlapBeyondHalfAPixel(r, ScreenRect(*blocks[j]))) << blocks[i]->path() << " overlaps " << blocks[j]->path();
        }
      }
      const Rect c = ScreenRect(*card);
      EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.xMax() <= float(s.width) + 0.5f && c.yMax() <= float(s.height) + 0.5f);
      EXPECT_NEAR(c.center().x, float(s.width) / 2, 1.0f);
      ExpectLabelsFit(*card, 13);
      const bool wide = s.width * 9 >= s.height * 16;
      for (const GameObject* block : blocks) {
        if (wide) {
          EXPECT_FALSE(OverlapBeyondHalfAPixel(c, ScreenRect(*block))) << "the card covers " << block->path();
        }
      }
      for (const char* root : {"Menu_Canvas", "Language_Picker", "Shop_Panel/Shop_Button"}) {
        for (Button* b : world().FindObject(root)->GetComponentsInChildren<Button>()) {
          SCOPED_TRACE(b->gameObject().path());
          const GameObject* hit = ui->Raycast(ScreenRect(b->gameObject()).center());
          EXPECT_TRUE(IsSelfOrBelow(hit, &b->gameObject())) << "hit " << (hit ? hit->path() : "nothing");
        }
      }
      // The card takes the pointer on itself, also where it covers part of the menu.
      for (const Vector2 at : {c.center(), Vector2(c.x + 4, c.center().y), Vector2(c.xMax() - 4, c.center().y)}) {
        EXPECT_TRUE(IsSelfOrBelow(ui->Raycast(at), card));
      }
    }
    Screen::SetSize(1280, 720);
  }
}

// Each mission button fades the menu out, with every other button dead meanwhile, and opens its
// battle.
TEST_F(Menu, MissionButtonsFadeOutAndOpenTheirBattles) {
  for (const char* mission : {"Battle_Training", "Battle_Plains", "Battle_Town"}) {
    SCOPED_TRACE(mission);
    Start();
    StepSeconds(1.5f);
    CloseAdvert();
    CloseCalendar();
    Tap(std::string("Button_") + mission);
    EXPECT_FALSE(world().FindObject("Button_Daily")->GetComponent<Button>()->enabled()) << "no second choice during the fade";
    EXPECT_EQ(scenes->activeScene().name, "Menu");
    StepSeconds(1);
    EXPECT_EQ(scenes->activeScene().name, mission);
    EXPECT_EQ(Time::timeScale(), 1);
  }
}

}  // namespace
}  // namespace tb::test
