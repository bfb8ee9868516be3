/*
 * Plays the daily reward calendar over chosen local dates, with a fresh world for each start and a
 * key-value store that survives between them. A start on a later date than the stored one moves
 * the counter one day on, and the tiles then show which days are locked, claimable or collected.
 * Claiming a coin day pays the wallet, while claiming a ticket day stores one visit to a scene,
 * which the bonus button spends. Other tests put damaged values in the store, load faulty reward
 * assets, or call the date and stage helpers directly.
 */
#include <gtest/gtest.h>

#include <variant>

#include "EconomyFixture.h"
#include "economy/DayliRewardManager.h"
#include "economy/DayliReward_ItemPanel.h"
#include "economy/DayliReward_SceneLoader.h"
#include "economy/Utility.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace tb::test {
namespace {

// The template names no claim button, because the tile finds the Button among its children itself.
// The cover starts inactive, and the tile switches it on for locked days.
constexpr const char* kTile = R"({"name": "Tile",
  "components": [{"type": "DayliReward_ItemPanel", "t_Day": "Tile/Day", "t_Reward": "Tile/Reward",
                  "m_PanelClose": "Tile/Cover", "m_ImageItem": "Tile/Icon"}],
  "children": [{"name": "Day", "components": [{"type": "Text"}]},
               {"name": "Reward", "components": [{"type": "Text"}]},
               {"name": "Icon", "components": [{"type": "Image"}]},
               {"name": "Claim", "components": [{"type": "Image"}, {"type": "Button"}]},
               {"name": "Cover", "active": false, "components": [{"type": "Image"}]}]})";

// The wallet saves its balance, so money claimed before a restart is still there after it.
// BuildIndexScene 1 is the Bonus scene, second in the index that StartOn writes.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Wallet", "components": [{"type": "MoneySystem", "useSave": true}]},
  {"name": "Calendar", "components": [{"type": "DayliRewardManager", "Panel": "Window", "PrefabItemPanel": "Tile",
                                       "rewardsAsset": "Week"}]},
  {"name": "Window", "components": [{"type": "DayliReward_Panel", "Content": "Window/Content"}],
   "children": [{"name": "Content"}]},
  {"name": "BonusButton", "components": [{"type": "Button"}, {"type": "DayliReward_SceneLoader", "BuildIndexScene": 1}]}]})";

// Seven days: coins, with a ticket to the bonus scene on days 4 and 7.
constexpr const char* kWeek = R"({"days": [
  {"SpriteItem": "coins", "TypeReward": "MONEY", "Reward": 100}, {"SpriteItem": "coins", "Reward": 150},
  {"SpriteItem": "coins", "Reward": 200}, {"SpriteItem": "ticket", "TypeReward": "SCENE", "Scene": "Bonus"},
  {"SpriteItem": "coins", "Reward": 300}, {"SpriteItem": "coins", "Reward": 400},
  {"SpriteItem": "ticket", "TypeReward": "SCENE", "Reward": 1}]})";

// Each StartOn builds a new world, so tile, button and manager pointers taken before it must not
// be used afterwards. The helpers look things up again through calendar, which StartOn refreshes.
class Calendar : public EconomyFixture {
 protected:
  DayliRewardManager* calendar = nullptr;
  bool started = false;

  // Starts the program on that local date (a restart after the first) and opens the menu.
  void StartOn(int year, int month, int day) {
    // The first call uses the world the fixture already made. This also lets a test fill the store
    // before its first start.
    if (started) Restart();
    started = true;
    // The date has to be set before the scene loads, since the calendar compares it with the
    // stored one as it starts.
    ASSERT_TRUE(SystemInfo::SetDate(year, month, day));
    WriteAsset("templates/Tile.json", kTile);
    WriteAsset("resources/Week.json", kWeek);
    UseScenes({{"Menu", kMenu}, {"Bonus", R"({"objects": [{"name": "Course"}]})"}});
    ASSERT_TRUE(scenes->LoadSceneNow("Menu"));
    Step();
    calendar = world().FindObjectOfType<DayliRewardManager>();
    ASSERT_NE(calendar, nullptr);
    ASSERT_EQ(calendar->tiles().size(), 7u);
  }
  // Days count from 1 and tiles from 0, so day 7 is tiles()[6]. Day 0 would turn into a huge
  // index.
  DayliReward_ItemPanel& Tile(int day) { return *calendar->tiles()[size_t(day - 1)]; }
  std::string RewardText(int day) { return Tile(day).t_Reward->text(); }
  bool WindowOpen() { return calendar->Panel->IsOpen(); }
  void Claim(int day) { Tile(day).b_Button->Press(); }
  int Money() { return MoneySystem::Instance()->CurrentMoney(); }
  int Counter() { return store().GetInt("DRC"); }
};

TEST_F(Calendar, TheFirstStartOnTheFirstOfAMonthUnlocksDayOne) {
  StartOn(2025, 3, 1);
  // With no date stored, the last launch counts as yesterday, here 28 February, so even the very
  // first start advances the counter from 0 to 1.
  EXPECT_EQ(Counter(), 1);
  EXPECT_TRUE(WindowOpen());
  EXPECT_EQ(Tile(1).t_Day->text(), "Day 1");
  // The number in the text is the day, not the amount: day 1 pays 100 coins.
  EXPECT_EQ(RewardText(1), "Money 1");
  EXPECT_TRUE(Tile(1).b_Button->interactable());
  EXPECT_FALSE(Tile(1).m_PanelClose->activeSelf());
  EXPECT_EQ(RewardText(2), "Lock");
  EXPECT_FALSE(Tile(2).b_Button->interactable());
  EXPECT_TRUE(Tile(2).m_PanelClose->activeSelf());
  // A locked tile keeps a white disabled colour, while a claimed one turns green, so the two kinds
  // of unpressable tile can be told apart.
  EXPECT_EQ(Tile(2).b_Button->colors().disabledColor, Color(1, 1, 1, 1));
  EXPECT_EQ(Tile(4).t_Day->text(), "Day 4");
  EXPECT_EQ(Tile(1).m_ImageItem->sprite(), "coins");
  EXPECT_EQ(Tile(4).m_ImageItem->sprite(), "ticket");
  // The launch date is stored in three parts, and each key ends with the name of the scene.
  EXPECT_EQ(store().GetInt("DATE_DAY_LAUNCH_DAYMenu"), 1);
  EXPECT_EQ(store().GetInt("DATE_DAY_LAUNCH_MOUNTHMenu"), 3);
  EXPECT_EQ(store().GetInt("DATE_DAY_LAUNCH_YEARMenu"), 2025);
}

TEST_F(Calendar, AClaimPaysOnceAndTheSameDayRestartAdvancesNothing) {
  StartOn(2025, 3, 1);
  Claim(1);
  Claim(1);
  EXPECT_EQ(Money(), 100);
  EXPECT_EQ(Tile(1).b_Button->colors().disabledColor, Color(0, 1, 0, 1));
  EXPECT_FALSE(Tile(1).b_Button->interactable());
  EXPECT_EQ(RewardText(1), "Money 1");  // the text changes from the next start on
  EXPECT_EQ(store().GetInt("BUTTON_SATAGE1"), 1);

  StartOn(2025, 3, 1);
  EXPECT_EQ(Counter(), 1);
  EXPECT_EQ(RewardText(1), "Collected");
  // The window opens by itself only when there is something to claim; here day 1 is collected and
  // day 2 still locked.
  EXPECT_FALSE(WindowOpen());
  EXPECT_EQ(Money(), 100);
}

// An advance interrupted between the counter and the stages (as older versions wrote them one
// by one) left the counter reset and every day collected: no day would ever be claimable again.
// The start repairs it with a warning and the week comes back.
TEST_F(Calendar, ACounterResetWithTheDaysStillCollectedIsRepairedAtStart) {
  // The stored date equals the start date, so the start does not advance and the repair can be
  // seen alone: the counter stays 0 and the seven stages go from 1, collected, to 0, locked.
  store().SetInt("DATE_DAY_LAUNCH_DAYMenu", 9);
  store().SetInt("DATE_DAY_LAUNCH_MOUNTHMenu", 3);
  store().SetInt("DATE_DAY_LAUNCH_YEARMenu", 2025);
  store().SetInt("DRC", 0);
  for (int day = 1; day <= 7; ++day) store().SetInt("BUTTON_SATAGE" + std::to_string(day), 1);
  log::Capture log;
  StartOn(2025, 3, 9);
  int repaired = 0;
  for (const auto& line : log.Lines()) repaired += line.text.find("interrupted advance") != std::string::npos;
  EXPECT_EQ(repaired, 7) << "a warning per day repaired";
  // The default of -9 tells a stored 0 from a missing key.
  for (int day = 1; day <= 7; ++day) EXPECT_EQ(store().GetInt("BUTTON_SATAGE" + std::to_string(day), -9), 0);
  EXPECT_EQ(Counter(), 0);

  // The next day advances the repaired counter from 0 to 1, and day 1 can be claimed and paid
  // again.
  StartOn(2025, 3, 10);
  EXPECT_EQ(Counter(), 1);
  EXPECT_TRUE(WindowOpen());
  EXPECT_EQ(RewardText(1), "Money 1");
  Claim(1);
  EXPECT_EQ(Money(), 100);
}

// Values no session stores get a warning naming the key and the value used, and are stored
// sane again; the calendar then works as usual.
TEST_F(Calendar, HostileStoredCountersAndStagesAreWarnedAboutAndMadeSane) {
  struct Case {
    const char* key;
    std::variant<int, std::string> stored;
    int counter;  // after the start on the stored date (no advance)
    const char* warned;
  };
  // A number outside 0 to 7 goes to the nearer end, so -4 gives 0 and 99 gives 7. Text that reads
  // as a number is kept as that number, and other text gives 0. An unknown stage becomes 0.
  const Case cases[] = {
      {"DRC", -4, 0, "'DRC' holds -4"},
      {"DRC", 99, 7, "'DRC' holds 99"},
      {"DRC", std::string("3"), 3, "'DRC' holds the text \"3\""},
      {"DRC", std::string("many"), 0, "'DRC' holds the text \"many\""},
      {"BUTTON_SATAGE2", 7, 2, "stage 7 under 'BUTTON_SATAGE2'"},
      {"BUTTON_SATAGE2", std::string("x"), 2, "'BUTTON_SATAGE2' holds the text \"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Restart();
    store().DeleteAll();
    store().SetInt("DATE_DAY_LAUNCH_DAYMenu", 9);
    store().SetInt("DATE_DAY_LAUNCH_MOUNTHMenu", 3);
    store().SetInt("DATE_DAY_LAUNCH_YEARMenu", 2025);
    // The stage cases need a counter that has reached day 2, so that the repaired stage shows as
    // claimable and not as locked.
    if (std::string(c.key) != "DRC") store().SetInt("DRC", 2);
    if (const int* v = std::get_if<int>(&c.stored)) store().SetInt(c.key, *v);
    else store().SetString(c.key, std::get<std::string>(c.stored));
    log::Capture log;
    // The restart was done at the top of the loop, so StartOn is told not to do another.
    started = false;
    StartOn(2025, 3, 9);
    EXPECT_TRUE(log.Contains(c.warned));
    EXPECT_EQ(Counter(), c.counter);
    EXPECT_EQ(store().GetInt("DRC", -9), c.counter) << "stored sane";
    if (std::string(c.key) != "DRC") {
      EXPECT_EQ(store().GetInt(c.key, -9), 0);
      EXPECT_EQ(RewardText(2), "Money 2") << "claimable";
    }
    // The log is emptied before the second start, so a message naming the key can only come from
    // that start. Finding none shows that the sane value was really stored.
    log.Clear();
    Restart();
    started = false;
    StartOn(2025, 3, 9);
    EXPECT_FALSE(log.Contains(c.key)) << "repaired once";
  }
}

TEST_F(Calendar, SkippedDaysAdvanceOneStepAndUnclaimedDaysStayClaimable) {
  StartOn(2025, 3, 30);
  Claim(1);
  StartOn(2025, 3, 31);
  EXPECT_EQ(Counter(), 2);
  StartOn(2025, 4, 6);  // six days later, day 2 never claimed
  // The six days from 31 March to 6 April move the counter by one only, from 2 to 3. Day 2 keeps
  // its own stage, so it can still be claimed beside day 3.
  EXPECT_EQ(Counter(), 3);
  EXPECT_EQ(RewardText(1), "Collected");
  EXPECT_EQ(RewardText(2), "Money 2");
  EXPECT_EQ(RewardText(3), "Money 3");
  EXPECT_EQ(RewardText(4), "Lock");
  EXPECT_TRUE(WindowOpen());
  Claim(2);
  Claim(3);
  EXPECT_EQ(Money(), 100 + 150 + 200);
}

TEST_F(Calendar, TheCycleWrapsAfterTheLastDayAndAnUnclaimedLastDayIsLost) {
  StartOn(2025, 12, 25);
  Claim(1);
  // Six more daily starts take the counter from 1 to 7, and the next one, on 1 January, has to
  // wrap to 1 instead of reaching 8.
  for (int day = 26; day <= 31; ++day) StartOn(2025, 12, day);
  ASSERT_EQ(Counter(), 7);
  EXPECT_EQ(RewardText(1), "Collected");
  EXPECT_EQ(RewardText(7), "Scene 7");
  StartOn(2026, 1, 1);
  EXPECT_EQ(Counter(), 1);
  EXPECT_EQ(RewardText(1), "Money 1");
  for (int day = 2; day <= 7; ++day) {
    EXPECT_EQ(RewardText(day), "Lock") << day;
    // The default of 99 makes a missing key fail, so the wrap must have written 0 for each of
    // these days.
    EXPECT_EQ(store().GetInt(Utility::StageKey(day), 99), 0) << day;
  }
  // Day 7 was never claimed, so its ticket to scene 1 was never stored and the wrap does not grant
  // it.
  EXPECT_FALSE(Utility::GetUnlockScene(1));
}

TEST_F(Calendar, AClockSetBackAdvancesNothingUntilItPassesTheStoredDay) {
  StartOn(2025, 6, 10);
  StartOn(2025, 6, 5);
  EXPECT_EQ(Counter(), 1);
  // The start on 5 June must leave the stored date at 10 June. Had it moved back, this start would
  // count as a new day and give 2.
  StartOn(2025, 6, 10);
  EXPECT_EQ(Counter(), 1);
  StartOn(2025, 6, 11);
  EXPECT_EQ(Counter(), 2);
}

TEST_F(Calendar, ATicketBuysExactlyOneVisitOfTheBonusScene) {
  for (int day = 1; day <= 4; ++day) {
    StartOn(2025, 5, day);
    Claim(day);
  }
  // Day 4 names its scene instead of giving a number; the loader turned "Bonus" into index 1,
  // hence the key SCENE_LOCK1. A stored -1 means one visit is waiting.
  EXPECT_TRUE(Utility::GetUnlockScene(1));
  EXPECT_EQ(store().GetInt("SCENE_LOCK1"), -1);
  // The ticket day adds no coins, so the sum covers days 1 to 3 only.
  EXPECT_EQ(Money(), 100 + 150 + 200);
  log::Capture log;
  GameObject::Find("BonusButton")->GetComponent<Button>()->Press();
  EXPECT_TRUE(log.Contains("True"));
  // The ticket is spent during the press itself, before the scene changes in the next step, so the
  // second press further down finds none and stays in Menu.
  EXPECT_EQ(store().GetInt("SCENE_LOCK1"), 0);
  Step();
  EXPECT_EQ(scenes->activeScene().name, "Bonus");

  scenes->LoadScene("Menu");
  Step(2);
  log.Clear();
  GameObject::Find("BonusButton")->GetComponent<Button>()->Press();
  Step();
  EXPECT_TRUE(log.Contains("False"));
  EXPECT_EQ(scenes->activeScene().name, "Menu");
}

TEST_F(Calendar, ABrokenCalendarAssetIsReportedWithItsFileAndMember) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"days": [{"TypeReward": "GOLD"}]})", "days[0].TypeReward: expected \"MONEY\" or \"SCENE\""},
      {R"({"days": [{"Reward": 1}, {"Rewards": 2}]})", "days[1]: unknown member \"Rewards\""},
      {R"({"days": [{"TypeReward": "SCENE", "Scene": "Nowhere"}]})", "days[0].Scene: \"Nowhere\" is not in the scene index"},
      {R"({"days": []})", "at least one day"},
      {R"({"day": []})", "expected {\"days\": [...]}"},
  };
  // Sets the assets folder and an index holding only Menu, so that "Nowhere" cannot be found.
  UseScenes({{"Menu", R"({"objects": []})"}});
  for (const Case& c : cases) {
    WriteAsset("resources/Bad.json", c.text);
    Result<std::vector<ItemDeyliReward>> days = LoadDayliRewards("Bad");
    ASSERT_FALSE(days) << c.text;
    EXPECT_NE(days.error().find(c.error), std::string::npos) << days.error();
    EXPECT_NE(days.error().find("Bad.json"), std::string::npos) << days.error();
  }
  // A manager whose asset is broken reports it and removes itself.
  log::Capture log;
  auto* m = Spawn<DayliRewardManager>("Calendar", [](DayliRewardManager& d) { d.rewardsAsset = "Bad"; });
  // A plain pointer would dangle once the manager removes itself; the Ref turns false instead.
  Ref<DayliRewardManager> ref = m;
  Step();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(log.Contains("rewardsAsset"));
}

TEST_F(Calendar, ATileShowsItsDaysIcon) {
  // The batch holds back Awake until the icon, the id and the Claim button are in place. The tile
  // gets no texts and no cover, and SetReward must cope with that.
  world().BeginBatch();
  auto* tile = MakeWith<DayliReward_ItemPanel>("Tile");
  Image* icon = Make("Icon", &tile->gameObject())->AddComponent<Image>();
  Make("Claim", &tile->gameObject())->AddComponent<Button>();
  tile->m_ImageItem = icon;
  tile->id = 4;
  world().EndBatch();
  tile->SetReward({.SpriteItem = "ticket", .TypeReward = ItemDeyliReward::Type::SCENE, .Reward = 1},
                  DayliRewardStage::Unlock);
  EXPECT_EQ(icon->sprite(), "ticket");
  EXPECT_NE(tile->b_Button.get(), nullptr);
}

TEST_F(Calendar, TheShippedCalendarHasSevenDaysWithTicketsOnDaysFourAndSeven) {
  Result<std::string> shipped = ReadTextFile(std::filesystem::path(TB_SOURCE_DIR) / "assets/resources/DailyRewards.json");
  ASSERT_TRUE(shipped) << shipped.error();
  WriteAsset("resources/DailyRewards.json", *shipped);
  // The order gives the indices: Menu 0, Battle 1, Bonus_Range 2. The tickets in the real asset
  // are checked against index 2.
  UseScenes({{"Menu", R"({"objects": []})"}, {"Battle", R"({"objects": []})"}, {"Bonus_Range", R"({"objects": []})"}});
  Result<std::vector<ItemDeyliReward>> days = LoadDayliRewards("DailyRewards");
  ASSERT_TRUE(days) << days.error();
  ASSERT_EQ(days->size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const bool ticket = i == 3 || i == 6;
    EXPECT_EQ((*days)[i].TypeReward, ticket ? ItemDeyliReward::Type::SCENE : ItemDeyliReward::Type::MONEY) << i;
    EXPECT_EQ((*days)[i].Reward > 2, !ticket) << i;  // coins, or the build index 2
  }
  EXPECT_EQ((*days)[3].Reward, 2);
}

TEST(UtilityDates, StoredDatesAndTheirDefaults) {
  TempDir data;
  // This test has no fixture, so it does the setup itself. The store is closed before the folder
  // changes, so the next Instance() opens in the new one.
  KeyValueStore::CloseInstance();
  Paths::SetDataDir(data.path());
  ASSERT_TRUE(SystemInfo::SetDate(2024, 3, 1));
  EXPECT_EQ(Utility::GetDataLaunchLevel("X"), (LocalDate{2024, 2, 29}));  // leap year
  ASSERT_TRUE(SystemInfo::SetDate(2025, 1, 1));
  EXPECT_EQ(Utility::GetDataLaunchLevel("X"), (LocalDate{2024, 12, 31}));
  Utility::SetDataLaunchLevel("X");
  EXPECT_EQ(Utility::GetDataLaunchLevel("X"), (LocalDate{2025, 1, 1}));
  KeyValueStore::Instance().SetInt("DATE_DAY_LAUNCH_DAYX", 31);
  KeyValueStore::Instance().SetInt("DATE_DAY_LAUNCH_MOUNTHX", 2);  // not a real date
  // 31 February is no real date, so the stored parts are ignored and yesterday is used, as if
  // nothing had been stored.
  EXPECT_EQ(Utility::GetDataLaunchLevel("X"), (LocalDate{2024, 12, 31}));
  // 2025 is not a leap year, so the days after 27 February are 28 February, 1 March and 2 March.
  // The sign follows the order of the arguments.
  EXPECT_EQ(Utility::DaysBetween({2025, 2, 27}, {2025, 3, 2}), 3);
  EXPECT_EQ(Utility::DaysBetween({2025, 3, 2}, {2025, 2, 27}), -3);

  struct StageCase {
    int stored;
    DayliRewardStage read;
  } stages[] = {{-1, DayliRewardStage::Unlock}, {0, DayliRewardStage::Lock}, {1, DayliRewardStage::Collected},
                {2, DayliRewardStage::Lock}, {-5, DayliRewardStage::Lock}};
  // Only -1 and 1 have a meaning of their own; other numbers, and a missing key as for day 4
  // below, read as Lock.
  for (const StageCase& s : stages) {
    KeyValueStore::Instance().SetInt("BUTTON_SATAGE3", s.stored);
    EXPECT_EQ(Utility::GetStageButtonDayliReward(3), s.read) << s.stored;
  }
  EXPECT_EQ(Utility::GetStageButtonDayliReward(4), DayliRewardStage::Lock);
  // The date, the store and the data folder are shared by the whole program, so they are put back
  // for the tests that follow.
  SystemInfo::ClearDate();
  KeyValueStore::CloseInstance();
  Paths::SetDataDir({});
}

}  // namespace
}  // namespace tb::test
