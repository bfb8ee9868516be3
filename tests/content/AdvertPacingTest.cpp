// When the menu's interstitial shows, played through the menu and the result screen: never at the
// program's start or on the reload a language change causes (which does not reopen the calendar
// either), only on the way back from a battle's result, and at most once per interval.
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "battle/Score_Manager_CS.h"
#include "platform/ads/AdPacing.h"

namespace tb::test {
namespace {

class AdvertPacing : public ContentFixture {
 protected:
  bool AdvertUp() { return world().FindObject("Advert_Close") != nullptr; }
  void WaitForScene(const std::string& name) {
    for (int i = 0; i < 400 && scenes->activeScene().name != name; ++i) Step();
    ASSERT_EQ(scenes->activeScene().name, name);
  }
  void CloseCalendar() {
    if (GameObject* daily = world().FindObject("Menu_Canvas/Daily_Window"); daily && daily->activeSelf())
      Tap("Menu_Canvas/Daily_Window/Frame/Button_Close");
  }
  // From the menu into the plains battle, to its end after `seconds`, and back by the result's
  // Main menu button; then the menu's first seconds.
  void PlayABattleAndReturn(float seconds) {
    CloseCalendar();
    Tap("Menu_Canvas/Missions_Panel/Button_Battle_Plains");
    WaitForScene("Battle_Plains");
    StepSeconds(seconds);
    Score_Manager_CS* score = Score_Manager_CS::instance.get();
    ASSERT_NE(score, nullptr);
    score->Update_Total_Killed(1, score->requiredKillCount);
    StepSeconds(4);
    Tap("Battle_Flow/Result_Canvas/Panel/Button_Menu");
    WaitForScene("Menu");
    StepSeconds(2);
  }
};

TEST_F(AdvertPacing, OnlyTheWayBackFromAResultShowsAnInterstitialAndAtMostOncePerInterval) {
  Start();
  AdPacing::SetIntervalSeconds(30);  // as AdNetwork.json would set it
  StepSeconds(2);
  EXPECT_FALSE(AdvertUp()) << "not at the program's start";
  CloseCalendar();
  Tap("Language_Picker/Picker/Button_Right");
  WaitForScene("Menu");
  StepSeconds(2);
  EXPECT_FALSE(AdvertUp()) << "not on the reload a setting caused";
  EXPECT_EQ(world().FindObject("Menu_Canvas/Daily_Window"), nullptr) << "nor does the calendar open again by itself";

  PlayABattleAndReturn(2);
  EXPECT_FALSE(AdvertUp()) << "a break, but sooner than the interval after the start";

  PlayABattleAndReturn(30);
  EXPECT_TRUE(AdvertUp()) << "a break after the interval";
  CloseAdvert();
  EXPECT_FALSE(AdvertUp());
  CloseCalendar();
  Tap("Language_Picker/Picker/Button_Left");
  WaitForScene("Menu");
  StepSeconds(2);
  EXPECT_FALSE(AdvertUp()) << "the break was used up";

  PlayABattleAndReturn(2);
  EXPECT_FALSE(AdvertUp()) << "within the interval after the last one";
}

}  // namespace
}  // namespace tb::test
