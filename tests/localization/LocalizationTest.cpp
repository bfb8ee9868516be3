/*
 * Follows localization from the first choice of a language to the text on a label, through the
 * configuration component, the table lookups, the scene's picker and the functions that edit the
 * table. The fixture gives each of its tests a small table in a temporary assets folder and an
 * empty data folder, where lookups keep their own copy of the table. Language, folders and device
 * language are process-wide, so the fixture sets them up before a test and clears them afterwards.
 * The last test works without the fixture and reads the shipped files.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "localization/ActiveLanguagesSO.h"
#include "localization/DemoScene_LanguageOptions.h"
#include "localization/Language.h"
#include "localization/LanguageConfiguration.h"
#include "localization/LocalizationTextAttribute.h"
#include "localization/LocalizedText.h"
#include "platform/json/JsonValue.h"
#include "platform/log/Log.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SystemInfo.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace tb {
namespace {

// The tests depend on the gaps: Russian lacks menu.shop and result.lost, German has no
// language.name, and one English text is empty. The order of the keys counts too, because
// GetAllKeys reports them in that order.
constexpr const char* kTable = R"({
  "English": {"menu.play": "Play", "menu.shop": "Shop", "hud.fire": "Fire", "empty": "", "language.name": "English",
              "result": {"won": "Mission Clear", "lost": "Mission Failed"}},
  "Russian": {"menu.play": "Играть", "hud.fire": "Огонь", "result": {"won": "Миссия выполнена"},
              "language.name": "Русский"},
  "German": {"menu.play": "Spielen", "menu.options": "Optionen"},
  "Japanese": {"menu.play": "プレイ"}
})";

class Localization : public test::WorldFixture {
 protected:
  Localization() {
    // Closed before the folder changes, so that the store is next opened in this test's own data
    // folder.
    KeyValueStore::CloseInstance();
    Paths::SetDataDir(data_.path());
    Paths::SetAssetsDir(assets_.path());
    std::filesystem::create_directories(assets_ / "streaming");
    std::filesystem::create_directories(assets_ / "resources");
    std::filesystem::create_directories(assets_ / "scenes");
    Language::ResetForTests();
    WriteAsset("streaming/language_data.json", kTable);
    // English stands here twice to show that duplicates are removed, and Japanese is absent
    // although the table has a section for it.
    WriteAsset("resources/Active Languages.json", R"({"activeLanguagesList": ["English", "Russian", "English", "German"]})");
    log::SetEchoToStderr(false);
  }
  ~Localization() override {
    // The world and the store are let go while the temporary folders still exist; those are
    // members and disappear only after this body.
    world_.reset();
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
    Paths::SetAssetsDir({});
    SystemInfo::SetSystemLanguage("");
    Language::ResetForTests();
    log::SetEchoToStderr(true);
  }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk when
  // this returns. Binary mode keeps the bytes unchanged, which the exact comparisons with file
  // contents need. The subfolder must be one the constructor has created.
  void WriteAsset(const std::string& relative, const std::string& text) {
    std::ofstream(assets_ / relative, std::ios::binary) << text;
  }
  // The batch lets the fields be set before the component starts. The language has been chosen by
  // the time EndBatch returns, so callers check the store without running a frame. A second call
  // in one test stands for a later start of the program.
  LanguageConfiguration* Configure(bool automatic = true, std::string fallback = "English") {
    world().BeginBatch();
    auto* c = MakeWith<LanguageConfiguration>("Config");
    c->automaticallySelect = automatic;
    c->defaultLanguage = std::move(fallback);
    world().EndBatch();
    return c;
  }
  static KeyValueStore& Store() { return KeyValueStore::Instance(); }
  // The authored text is set before the batch ends, so the label already has something to keep if
  // its key is not found. The step then gives the translation its frame.
  Text* MakeLabel(const std::string& name, const std::string& key, const std::string& authored) {
    world().BeginBatch();
    GameObject* go = Make(name);
    auto* text = go->AddComponent<Text>();
    text->SetText(authored);
    go->AddComponent<LocalizedText>()->key = key;
    world().EndBatch();
    Step();
    return text;
  }

  test::TempDir data_;
  test::TempDir assets_;
};

TEST_F(Localization, FirstRunFollowsTheDeviceLanguageOnce) {
  ASSERT_TRUE(SystemInfo::SetSystemLanguage("Russian"));
  log::Capture log;
  LanguageConfiguration* config = Configure();
  EXPECT_EQ(Store().GetString("lang"), "Russian");
  EXPECT_EQ(Store().GetInt("config"), 1);
  EXPECT_TRUE(log.Contains("Default language is successfully set to Russian."));
  // Duplicates leave the active list (first kept).
  EXPECT_EQ(config->activeLanguagesList, (std::vector<std::string>{"English", "Russian", "German"}));
  // The component's cleaned list is also handed to Language, where the picker and the editing
  // functions find it.
  EXPECT_EQ(Language::GetActiveLanguagesList(), config->activeLanguagesList);

  // A later change of the device language has no effect.
  ASSERT_TRUE(SystemInfo::SetSystemLanguage("German"));
  log.Clear();
  Configure();
  EXPECT_EQ(Store().GetString("lang"), "Russian");
  // The choice was not merely repeated with the same result: without a first run there is no
  // message either.
  EXPECT_FALSE(log.Contains("Default language"));
}

TEST_F(Localization, FirstRunChoiceWhenTheDeviceLanguageIsNotActive) {
  struct Case {
    const char* device;
    bool automatic;
    const char* fallback;
    const char* chosen;
    const char* line;
  };
  // With automatic choice, a device language outside the active list leads to English and not to
  // the component's own default: Japanese with the default German still gives English. The default
  // counts only when automatic choice is off, and then the device's Russian is ignored although it
  // is active.
  const Case cases[] = {
      {"Japanese", true, "German", "English", "Couldn't load system language. Default language is set to English."},
      {"Unknown", true, "German", "English", "Couldn't load system language. Default language is set to English."},
      {"Russian", false, "German", "German", "Default language is successfully set to German."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // Each case must look like a first run; otherwise the language stored by the previous one
    // would be kept.
    Store().DeleteAll();
    ASSERT_TRUE(SystemInfo::SetSystemLanguage(c.device));
    log::Capture log;
    Configure(c.automatic, c.fallback);
    EXPECT_EQ(Store().GetString("lang"), c.chosen);
    EXPECT_TRUE(log.Contains(c.line));
  }
}

TEST_F(Localization, LookupsReadTheChosenSectionOfTheRefreshedCopy) {
  Language::SetLanguage("English");
  EXPECT_EQ(Language::LoadJson("menu.play"), "Play");
  EXPECT_EQ(Language::LoadJson("result", "won"), "Mission Clear");
  EXPECT_EQ(Language::LoadJson("result"), std::nullopt);  // an object, not a string
  EXPECT_EQ(Language::LoadJson("nothing"), std::nullopt);
  EXPECT_TRUE(Language::HasValue("hud.fire"));
  // The key exists, but an empty text does not count as a value.
  EXPECT_FALSE(Language::HasValue("empty"));
  // The lookups above have copied the table into the data folder, byte for byte.
  EXPECT_EQ(ReadTextFile(data_ / "language_data.json").value_or(""), kTable);

  Language::SetLanguage("Russian");
  EXPECT_EQ(Language::LoadJson("result", "won"), "Миссия выполнена");
  EXPECT_EQ(Language::LoadJson("result", "lost"), std::nullopt);
  // A language without a section can still be set; its lookups simply find nothing.
  Language::SetLanguage("Klingon");
  EXPECT_FALSE(Language::HasValue("menu.play"));

  // The copy follows the read-only table; without it, the last copy stays in use.
  Language::SetLanguage("German");
  WriteAsset("streaming/language_data.json", R"({"German": {"menu.play": "Los"}})");
  // SetLanguage is not called again after the table changed, so the lookup itself must have
  // refreshed the copy.
  EXPECT_EQ(Language::LoadJson("menu.play"), "Los");
  std::filesystem::remove(assets_ / "streaming/language_data.json");
  log::Capture log;
  EXPECT_EQ(Language::LoadJson("menu.play"), "Los");
  EXPECT_EQ(Language::LoadJson("menu.play"), "Los");
  EXPECT_EQ(log.Count(log::Level::Warning), 1);  // reported once
  // A copy that cannot be parsed reads as missing, with the failure logged.
  std::ofstream(data_ / "language_data.json") << "{\"German\": ";
  // The read-only table is still gone, so nothing replaces the broken copy before it is parsed.
  EXPECT_EQ(Language::LoadJson("menu.play"), std::nullopt);
  EXPECT_EQ(log.Count(log::Level::Error), 1);
}

TEST_F(Localization, LabelsTranslateOrKeepTheirTextWithOneError) {
  Language::SetLanguage("Russian");
  Text* title = MakeLabel("Title", "menu.play", "Play");
  EXPECT_EQ(title->text(), "Играть");

  log::Capture log;
  Text* shop = MakeLabel("ShopButton", "menu.shop", "Shop!");
  // English does have menu.shop, as "Shop", yet the label keeps its authored "Shop!": a missing
  // key does not fall back to another language. The exclamation mark is what tells the two apart.
  EXPECT_EQ(shop->text(), "Shop!");
  ASSERT_EQ(log.Count(log::Level::Error), 1);
  EXPECT_TRUE(log.Contains("Couldn't find 'Russian/menu.shop' in language_data.json file! (ShopButton)"));
  EXPECT_TRUE(LocalizationTextAttribute::IsMarked("LocalizedText", "key"));
  EXPECT_FALSE(LocalizationTextAttribute::IsMarked("LocalizedText", "enabled"));
}

TEST_F(Localization, PickerWrapsStoresAndReloadsTheScene) {
  WriteAsset("scenes/index.json", R"({"scenes": ["Options"]})");
  WriteAsset("scenes/Options.json", R"({"objects": [
    {"name": "Config", "components": [{"type": "LanguageConfiguration"}]},
    {"name": "Picker", "components": [{"type": "DemoScene_LanguageOptions"}],
     "children": [{"name": "Language Text", "components": [{"type": "Text", "text": "?"}]}]},
    {"name": "Title", "components": [{"type": "Text", "text": "Play"}, {"type": "LocalizedText", "key": "menu.play"}]}
  ]})");
  ASSERT_TRUE(SystemInfo::SetSystemLanguage("English"));
  auto created = SceneManager::Create();
  ASSERT_TRUE(created) << created.error();
  SceneManager* scenes = world().AddSystem(std::move(*created));
  ASSERT_TRUE(scenes->LoadSceneNow("Options"));
  Step();
  // Looks the objects up anew at each call, because a reload destroys them and a kept pointer
  // would dangle.
  auto picker = [&] { return world().FindObjectOfType<DemoScene_LanguageOptions>(); };
  auto label = [&](const char* path) { return world().FindObject(path)->GetComponent<Text>()->text(); };
  EXPECT_EQ(picker()->languages, (std::vector<std::string>{"English", "Russian", "German"}));
  // Each language in its own name; German has none in this table and shows its internal name.
  EXPECT_EQ(picker()->displayNames, (std::vector<std::string>{"English", "Русский", "German"}));
  EXPECT_EQ(picker()->index, 0);
  EXPECT_EQ(label("Picker/Language Text"), "English");

  // Left on the first of three: the third, stored, and the scene loads again.
  picker()->LeftButtonPressed();
  // The index goes from 0 round to 2, which is German; the store and the picker's label change
  // before any frame is run.
  EXPECT_EQ(Store().GetString("lang"), "German");
  EXPECT_EQ(label("Picker/Language Text"), "German");
  GameObject* before = world().FindObject("Title");
  Step(2);
  // Compares addresses only. The old object may be gone by now, so before must not be
  // dereferenced.
  EXPECT_NE(world().FindObject("Title"), before);
  EXPECT_EQ(label("Title"), "Spielen");
  EXPECT_EQ(picker()->index, 2);

  // Right on the last: back to the first.
  picker()->RightButtonPressed();
  EXPECT_EQ(Store().GetString("lang"), "English");
  // Pressed again without a frame in between: from German at 2 the index goes to 0 and then to 1,
  // and each step is stored at once. The reload that follows shows the last one, Russian.
  picker()->RightButtonPressed();
  EXPECT_EQ(Store().GetString("lang"), "Russian") << "the store keeps the internal name";
  Step(2);
  EXPECT_EQ(label("Title"), "Играть");
  EXPECT_EQ(label("Picker/Language Text"), "Русский");
  EXPECT_EQ(picker()->index, 1);
}

TEST_F(Localization, PickerWithoutActiveLanguagesDoesNothing) {
  Language::SetActiveLanguagesList({});
  Language::SetLanguage("Russian");
  auto* picker = MakeWith<DemoScene_LanguageOptions>("Picker");
  Step();
  picker->LeftButtonPressed();
  picker->RightButtonPressed();
  EXPECT_EQ(Language::GetLanguage(), "Russian");
  // With no active languages the index stays at -1, and neither button may use it to pick an
  // entry.
  EXPECT_EQ(picker->index, -1);
}

TEST_F(Localization, ActiveLanguagesAssetDropsUnknownNames) {
  WriteAsset("resources/Active Languages.json", R"({"activeLanguagesList": ["Russian", "Elvish", "English"]})");
  log::Capture log;
  Result<ActiveLanguagesSO> asset = ActiveLanguagesSO::Load();
  ASSERT_TRUE(asset) << asset.error();
  EXPECT_EQ(asset->activeLanguagesList, (std::vector<std::string>{"Russian", "English"}));
  // The index in the message is the position in the file's list, before anything is dropped.
  EXPECT_TRUE(log.Contains("activeLanguagesList[1]: \"Elvish\" is not a system language"));

  // A value of the wrong type fails the whole load, whereas an unknown name only loses its own
  // entry.
  WriteAsset("resources/Active Languages.json", R"({"activeLanguagesList": "English"})");
  Result<ActiveLanguagesSO> bad = ActiveLanguagesSO::Load();
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("Active Languages.json"), std::string::npos) << bad.error();
  // A configuration without its asset logs the error and runs on with no active languages.
  log.Clear();
  LanguageConfiguration* config = Configure();
  EXPECT_TRUE(config->activeLanguagesList.empty());
  EXPECT_EQ(log.Count(log::Level::Error), 1);
  // No device language can match an empty list, so the choice ends at English.
  EXPECT_EQ(Store().GetString("lang"), "English");
}

TEST_F(Localization, EditingAidsChangeTheReadOnlyTable) {
  Language::SetActiveLanguagesList({"Russian", "English"});
  // Goes through the active languages in order and adds keys not seen yet: four from Russian, then
  // menu.shop and empty from English. German is not active here, so its menu.options is left out,
  // and the nested result counts as one key.
  EXPECT_EQ(Language::GetAllKeys(), (std::vector<std::string>{"menu.play", "hud.fire", "result", "language.name", "menu.shop", "empty"}));
  EXPECT_EQ(Language::GetKeyValue("German", "menu.options"), "Optionen");

  ASSERT_TRUE(Language::Add("Russian", "menu.shop", "Магазин"));
  // Polish has no section yet; adding a key creates it.
  ASSERT_TRUE(Language::Add("Polish", "menu.play", "Graj"));
  ASSERT_TRUE(Language::Remove("English", "empty"));
  EXPECT_EQ(Language::GetKeyValue("Russian", "menu.shop"), "Магазин");
  EXPECT_EQ(Language::GetKeyValue("Polish", "menu.play"), "Graj");
  EXPECT_EQ(Language::GetKeyValue("English", "empty"), std::nullopt);
  EXPECT_EQ(Language::GetKeyValue("Japanese", "menu.play"), "プレイ");  // the rest is kept
  // The runtime copy follows.
  Language::SetLanguage("Russian");
  EXPECT_EQ(Language::LoadJson("menu.shop"), "Магазин");

  // A table that cannot be parsed is not overwritten by an edit.
  WriteAsset("streaming/language_data.json", "{\"English\": {");
  EXPECT_FALSE(Language::Add("English", "a", "b"));
  EXPECT_EQ(ReadTextFile(assets_ / "streaming/language_data.json").value_or(""), "{\"English\": {");
  // Clearing works on the broken table as well, and leaves an empty object that later edits can
  // build on.
  ASSERT_TRUE(Language::ClearLanguageData());
  EXPECT_EQ(ReadTextFile(assets_ / "streaming/language_data.json").value_or(""), "{}");
}

// The shipped table and asset: every active language has every English key as a non-empty text.
TEST(LanguageContent, ShippedTableCoversEveryActiveLanguage) {
  // Drops any folder set by an earlier test, so that the shipped files are read.
  Paths::SetAssetsDir({});
  Result<ActiveLanguagesSO> active = ActiveLanguagesSO::Load();
  ASSERT_TRUE(active) << active.error();
  ASSERT_GE(active->activeLanguagesList.size(), 3u);
  Result<std::string> text = ReadStreamingFile("language_data.json");
  ASSERT_TRUE(text) << text.error();
  Result<JsonValue> table = ParseJsonDocument(*text);
  ASSERT_TRUE(table) << table.error();
  const JsonValue& english = (*table)["English"];
  // Without a lower bound, an almost empty English section would leave the loop below little to
  // check and the test would pass.
  ASSERT_GE(english.size(), 40u);
  for (const std::string& language : active->activeLanguagesList) {
    const JsonValue& section = (*table)[language];
    // Together with the loop below, which finds each English key, equal sizes mean that a section
    // has no extra keys of its own.
    EXPECT_EQ(section.size(), english.size()) << language;
    for (const JsonMember& m : english.members()) {
      auto value = section[m.name].GetString();
      // A key that is missing or holds something other than a string yields no value and fails
      // here just as an empty text does.
      EXPECT_TRUE(value && !value->empty()) << language << "/" << m.name;
    }
  }
}

}  // namespace
}  // namespace tb
