// Every word the Menu shows comes from the language table: each label either translates itself
// (LocalizedText) or is written by code that asks the table, every key used is there in every
// active language, and the words built by code (the calendar tiles, the badge, the advert card)
// read in the chosen language.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "economy/DayliReward_ItemPanel.h"
#include "economy/MoneyButton3.h"
#include "economy/MoneyRewardButton.h"
#include "economy/MoneyUI.h"
#include "localization/DemoScene_LanguageOptions.h"
#include "localization/Language.h"
#include "localization/LocalizedText.h"
#include "platform/ui/Text.h"
#include "replay/RumbleToggle.h"

namespace tb::test {
namespace {

// A text of digits, signs and symbols only ("0", "×") needs no translation.
// Words need two letters in a row: key caps ("W", "A") and symbols ("×") are not words.
bool HasWords(const std::string& text) {
  const auto letter = [](unsigned char c) { return std::isalpha(c) || c >= 0x80; };
  if (text == "×") return false;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (letter(text[i]) && letter(text[i + 1])) return true;
  return false;
}

std::string Tr(const std::string& language, std::string_view key) {
  std::optional<std::string> value = Language::GetKeyValue(language, key);
  EXPECT_TRUE(value && !value->empty()) << language << ": no \"" << key << "\"";
  return value.value_or("?");
}
std::string Tr(const std::string& language, std::string_view key, int n) {
  std::string s = Tr(language, key);
  if (size_t at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, std::to_string(n));
  return s;
}

class MenuLabels : public ContentFixture {
 protected:
  // An active label by path (a missing one fails the test and reads as empty).
  std::string TextOf(const std::string& path) {
    GameObject* go = world().FindObject(path);
    Text* text = go ? go->GetComponent<Text>() : nullptr;
    EXPECT_NE(text, nullptr) << path;
    return text ? text->text() : std::string();
  }
  // The calendar's tile of a day, shown or not.
  DayliReward_ItemPanel* Tile(int day) {
    for (DayliReward_ItemPanel* tile : world().FindObjectsOfType<DayliReward_ItemPanel>(true))
      if (tile->id == day) return tile;
    ADD_FAILURE() << "no tile for day " << day;
    return nullptr;
  }
};

TEST_F(MenuLabels, EveryLabelIsTranslatedOrWrittenByCodeAndEveryKeyIsInEveryLanguage) {
  Start();
  Step();
  const std::vector<std::string>& languages = Language::GetActiveLanguagesList();
  ASSERT_EQ(languages.size(), 3u);
  // The labels that code writes, found through the components that write them.
  std::set<const Text*> byCode;
  std::vector<std::string> keys;
  for (MoneyUI* ui : world().FindObjectsOfType<MoneyUI>(true)) byCode.insert(ui->MoneyText.get());
  for (MoneyButton3* b : world().FindObjectsOfType<MoneyButton3>(true)) {
    byCode.insert(b->m_ButtonText.get());
    keys.push_back(b->TextPriceKey);
    keys.push_back(b->TextAfterBuyKey);
  }
  for (MoneyRewardButton* b : world().FindObjectsOfType<MoneyRewardButton>(true)) keys.push_back(b->singleRewardTextKey);
  for (DayliReward_ItemPanel* tile : world().FindObjectsOfType<DayliReward_ItemPanel>(true))
    for (Text* t : {tile->t_Day.get(), tile->t_Reward.get(), tile->t_Prize.get()}) byCode.insert(t);
  for (DemoScene_LanguageOptions* picker : world().FindObjectsOfType<DemoScene_LanguageOptions>(true))
    byCode.insert(picker->languageText.get());
  for (RumbleToggle* toggle : world().FindObjectsOfType<RumbleToggle>(true)) byCode.insert(toggle->stateText.get());
  byCode.erase(nullptr);
  EXPECT_GE(byCode.size(), 2u + 7 * 3);

  // Every label of the scene, shown or hidden (windows included).
  int localized = 0;
  for (Text* text : world().FindObjectsOfType<Text>(true)) {
    SCOPED_TRACE(text->gameObject().path() + ": " + text->text());
    if (auto* label = text->GetComponent<LocalizedText>()) {
      ++localized;
      keys.push_back(label->key);
      continue;
    }
    EXPECT_TRUE(byCode.count(text) || !HasWords(text->text())) << "neither translated nor written by code";
  }
  EXPECT_GT(localized, 30);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    ASSERT_FALSE(key.empty());
    for (const std::string& language : languages) Tr(language, key);
  }
}

// In each language: the tiles' captions, reward and prize texts, the badge's label and the
// advert card's words are the table's.
TEST_F(MenuLabels, TheWordsBuiltByCodeReadInTheChosenLanguage) {
  for (const std::string language : {"English", "Russian", "German"}) {
    SCOPED_TRACE(language);
    FreshInstall(language);
    Start();
    ASSERT_NE(Tile(4), nullptr);
    EXPECT_EQ(Tile(1)->t_Day->text(), Tr(language, "daily.day", 1));
    EXPECT_EQ(Tile(1)->t_Reward->text(), Tr(language, "daily.money", 1));
    EXPECT_EQ(Tile(1)->t_Prize->text(), Tr(language, "daily.prize_money", 100));
    EXPECT_EQ(Tile(4)->t_Prize->text(), Tr(language, "daily.prize_ticket"));
    EXPECT_EQ(Tile(2)->t_Reward->text(), Tr(language, "daily.locked"));
    EXPECT_EQ(TextOf("Menu_Canvas/Coins_Panel/Button_Badge/Label"), Tr(language, "menu.badge_price", 500));
    if (language != "English") {
      EXPECT_NE(Tile(1)->t_Day->text(), "Day 1");
    }
    // A language chosen while the menu is open: the labels that take "Localize" follow it.
    const std::string other = language == "German" ? "Russian" : "German";
    Language::SetLanguage(other);
    world().FindObject("Menu_Canvas")->BroadcastMessage("Localize");
    EXPECT_EQ(Tile(1)->t_Day->text(), Tr(other, "daily.day", 1));
    EXPECT_EQ(Tile(2)->t_Reward->text(), Tr(other, "daily.locked"));
    EXPECT_EQ(TextOf("Menu_Canvas/Coins_Panel/Button_Badge/Label"), Tr(other, "menu.badge_price", 500));
    Language::SetLanguage(language);
    world().FindObject("Menu_Canvas")->BroadcastMessage("Localize");
    EXPECT_EQ(Tile(1)->t_Day->text(), Tr(language, "daily.day", 1));
    // The advert card, once a rewarded advert is up (no interstitial at the first start).
    EXPECT_EQ(world().FindObject("Advert_Close"), nullptr);
    if (GameObject* daily = world().FindObject("Menu_Canvas/Daily_Window"); daily && daily->activeSelf())
      Tap("Menu_Canvas/Daily_Window/Frame/Button_Close");
    Tap("Button_Advert");
    StepSeconds(1.5f);
    ASSERT_NE(world().FindObject("Advert_Close"), nullptr);
    EXPECT_EQ(TextOf("AdvertCard/Advert_Title"), Tr(language, "ads.rewarded"));
    const std::string countdown = TextOf("AdvertCard/Advert_Countdown");
    bool matches = false;
    for (int s = 1; s <= 5; ++s) matches = matches || countdown == Tr(language, "ads.reward_in", s);
    EXPECT_TRUE(matches) << countdown;
    EXPECT_EQ(TextOf("AdvertCard/Advert_Close/Advert_Close_Label"), Tr(language, "ads.close"));
    CloseAdvert();
    Tap("Menu_Canvas/Coins_Panel/Button_Daily");
    Tap("Menu_Canvas/Daily_Window/Frame/Content/Day_1/Claim");
    Start();
    EXPECT_EQ(Tile(1)->t_Reward->text(), Tr(language, "daily.collected"));
  }
}

// The language picker names every language in that language, whichever is chosen; the store
// keeps the internal name.
TEST_F(MenuLabels, ThePickerNamesEachLanguageInItsOwnWords) {
  struct Case {
    const char* language;
    const char* ownName;
  };
  const Case cases[] = {{"English", "English"}, {"Russian", "Русский"}, {"German", "Deutsch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    FreshInstall(c.language);
    Start();
    Step();
    EXPECT_EQ(Language::GetLanguage(), c.language);
    EXPECT_EQ(TextOf("Language_Picker/Picker/Language Text"), c.ownName);
    EXPECT_EQ(Tr(c.language, DemoScene_LanguageOptions::kNameKey), c.ownName);
    const auto* picker = world().FindObjectOfType<DemoScene_LanguageOptions>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->languages, (std::vector<std::string>{"English", "Russian", "German"}));
    EXPECT_EQ(picker->displayNames, (std::vector<std::string>{"English", "Русский", "Deutsch"}));
  }
}

}  // namespace
}  // namespace tb::test
