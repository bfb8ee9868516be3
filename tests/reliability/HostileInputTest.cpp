// Broken and hostile bytes in every file the game reads: the skin file, the language table, stored
// layout setups, scene, index and template files, data assets and input scripts. Each reader
// takes every case without a crash or a hang and recovers the way it documents.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "layout_editor/LayoutSetupData.h"
#include "localization/Language.h"
#include "localization/LocalizedText.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputScript.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Text.h"
#include "reliability/SaveCycles.h"
#include "skins/SkinMaster.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

struct Hostile {
  const char* name;
  std::string bytes;  // empty with hugeFile: a sparse file of 100 MB
  bool hugeFile = false;
};

std::string Deep(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// Cases no reader accepts: every one must be refused with an error.
std::vector<Hostile> Refused() {
  return {
      {"empty", ""},
      {"blank", " \r\n\t "},
      {"truncated", R"({"containers":[{"skins":[{"skinName":"Desert","isOp)"},
      {"not_utf8", "{\"a\":\"\xff\xfe\xc0\xaf\"}"},
      {"not_json", "skinData=Desert;owned=yes"},
      {"nul_bytes", std::string("{\"a\":\0\0\0}", 10)},
      {"bom_only", "\xef\xbb\xbf"},
      {"top_level_array", "[1, 2, 3]"},
      {"top_level_string", "\"containers\""},
      {"huge_number", R"({"containers": 1e400, "Layouts": 1e400, "actions": 1e400, "objects": 1e400, "scenes": 1e400, "bindings": 1e400, "English": 1e400})"},
      {"nan_like", R"({"containers": NaN, "Layouts": [Infinity], "actions": [-nan], "objects": NaN, "English": NaN})"},
      {"wrong_types", R"({"containers": {"skins": 3}, "Layouts": "fire", "actions": {"at": "soon"}, "objects": 7, "scenes": "Menu", "bindings": 1, "English": [1], "name": 5, "components": 2})"},
      {"nesting_100000", Deep(100000)},
      {"size_100MB", "", true},
  };
}

// Cases with unusual but readable text.
const char* const kBom = "\xef\xbb\xbf";

void WriteBytes(const std::filesystem::path& file, const Hostile& h) {
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << h.bytes;
  }
  if (h.hugeFile) std::filesystem::resize_file(file, size_t(100) << 20);
}

class HostileInput : public ::testing::Test {
 protected:
  HostileInput() {
    log::SetEchoToStderr(false);
    KeyValueStore::CloseInstance();
    Paths::SetDataDir(data_.path());
    Paths::SetAssetsDir(assets_.path());
    Language::ResetForTests();
    Prefabs::ClearCache();
  }
  ~HostileInput() override {
    world_.reset();
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
    Paths::SetAssetsDir({});
    Language::ResetForTests();
    Prefabs::ClearCache();
    log::SetEchoToStderr(true);
  }
  TempDir data_;
  TempDir assets_;
  std::unique_ptr<World> world_ = std::make_unique<World>();
};

// Any bad skin file, with no record of the purchases in the store to restore them from: "Load
// error! Resaving...", and the authored catalogue is written over it.
TEST_F(HostileInput, SkinFileIsResavedFromTheAuthoredCatalogue) {
  std::vector<Hostile> cases = Refused();
  cases.push_back({"unknown_container_only", R"({"containers": "Light"})"});
  for (const Hostile& h : cases) {
    SCOPED_TRACE(h.name);
    world_ = std::make_unique<World>();
    KeyValueStore::Instance().SetInt("firstSave", 1);
    KeyValueStore::Instance().DeleteKey(SkinMaster::kRecordKey);
    WriteBytes(data_ / "skinData.txt", h);
    log::Capture capture;
    world_->BeginBatch();
    SkinMaster* master = MakeCatalogue(*world_);
    world_->EndBatch();
    world_->Frame(0.025f);
    EXPECT_TRUE(capture.Contains("Load error! Resaving...")) << h.name;
    EXPECT_FALSE(master->isLoaded());
    SkinsDataJson records;
    ASSERT_TRUE(master->saver().TryLoad(records));
    EXPECT_EQ(ToJson(records).value(), SkinFileAfter(-1));
  }
}

// A byte-order mark and duplicate members are read (the last duplicate wins).
TEST_F(HostileInput, SkinFileWithMarkAndDuplicatesLoads) {
  KeyValueStore::Instance().SetInt("firstSave", 1);
  Hostile h{"bom_duplicates", std::string(kBom) +
                                  R"({"containers":[{"containerName":"Light","currentSkin":"Green","currentSkin":"Winter",
                                      "skins":[{"skinName":"Winter","isOpened":false,"isOpened":true}]}]})"};
  WriteBytes(data_ / "skinData.txt", h);
  log::Capture capture;
  world_->BeginBatch();
  SkinMaster* master = MakeCatalogue(*world_);
  world_->EndBatch();
  world_->Frame(0.025f);
  EXPECT_FALSE(capture.Contains("Load error!"));
  EXPECT_TRUE(master->isLoaded());
  EXPECT_TRUE(master->SkinIsOpened("Light", "Winter"));
  EXPECT_EQ(master->GetSkin("Light")->CurrentSkin()->skinName, "Winter");
}

// A bad language table reads as missing: every label keeps its authored text.
TEST_F(HostileInput, LanguageTableLeavesTheAuthoredText) {
  Language::SetLanguage("English");
  for (const Hostile& h : Refused()) {
    SCOPED_TRACE(h.name);
    world_ = std::make_unique<World>();
    WriteBytes(assets_ / "streaming/language_data.json", h);
    log::Capture capture;
    EXPECT_EQ(Language::LoadJson("menu.play"), std::nullopt);
    EXPECT_EQ(Language::LoadJson("menu", "play"), std::nullopt);
    EXPECT_FALSE(Language::HasValue("menu.play"));
    world_->BeginBatch();
    GameObject* label = world_->CreateObject("Label", nullptr);
    label->AddComponent<Text>()->SetText("Play (authored)");
    label->AddComponent<LocalizedText>()->key = "menu.play";
    world_->EndBatch();
    world_->Frame(0.025f);
    EXPECT_EQ(label->GetComponent<Text>()->text(), "Play (authored)");
  }
  // The same table with a mark and a duplicate section reads, last section winning.
  WriteBytes(assets_ / "streaming/language_data.json",
             {"bom", std::string(kBom) + R"({"English":{"menu.play":"Old"},"English":{"menu.play":"Play"}})"});
  EXPECT_EQ(Language::LoadJson("menu.play"), "Play");
}

// A stored setup that does not parse yields no setup, an error naming its key, and stays stored.
TEST_F(HostileInput, StoredLayoutSetupIsReportedAndKept) {
  for (const Hostile& h : Refused()) {
    if (h.hugeFile || h.bytes.find('\0') != std::string::npos) continue;  // store values are text
    SCOPED_TRACE(h.name);
    const std::string key = LayoutSetupData::StorageKey("custom");
    KeyValueStore::Instance().SetString(key, h.bytes);
    log::Capture capture;
    EXPECT_EQ(LayoutSetupData::LoadSetup("custom"), std::nullopt);
    EXPECT_TRUE(h.bytes.empty() || capture.Contains(key)) << "the error names the key";
    EXPECT_EQ(KeyValueStore::Instance().GetString(key), h.bytes);
  }
}

// A bad scene leaves the loaded scene as it was; the error names the file. A bad index or
// template is an error naming its file.
TEST_F(HostileInput, SceneIndexAndTemplateFilesAreRefusedByName) {
  WriteBytes(assets_ / "scenes/Good.json", {"good", R"({"objects":[{"name":"Keeper"}]})"});
  WriteBytes(assets_ / "scenes/index.json", {"index", R"({"scenes":["Good","Bad"]})"});
  Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
  ASSERT_TRUE(manager) << manager.error();
  ASSERT_TRUE((*manager)->LoadSceneNow("Good"));
  const size_t objects = world_->objectCount();
  for (const Hostile& h : Refused()) {
    SCOPED_TRACE(h.name);
    WriteBytes(assets_ / "scenes/Bad.json", h);
    Result<void> loaded = (*manager)->LoadSceneNow("Bad");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find("Bad.json"), std::string::npos) << loaded.error();
    EXPECT_EQ((*manager)->activeScene().name, "Good");
    EXPECT_EQ(world_->objectCount(), objects);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);

    WriteBytes(assets_ / "templates/Bad.json", h);
    Prefabs::ClearCache();
    Result<Prefab> prefab = Prefabs::Get("Bad");
    if (prefab) {
      // Parsed as an object: building it is the loader's check.
      EXPECT_EQ(std::string(h.name), "wrong_types");
    } else {
      EXPECT_NE(prefab.error().find("Bad"), std::string::npos) << prefab.error();
    }
  }
  manager->reset();
  for (const Hostile& h : Refused()) {
    SCOPED_TRACE(h.name);
    WriteBytes(assets_ / "scenes/index.json", h);
    Result<std::unique_ptr<SceneManager>> broken = SceneManager::Create();
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("index.json"), std::string::npos) << broken.error();
  }
}

// A field of the wrong type names the file, the object's path and the field.
TEST_F(HostileInput, SceneErrorNamesFileObjectAndField) {
  WriteBytes(assets_ / "scenes/index.json", {"index", R"({"scenes":["Typed"]})"});
  WriteBytes(assets_ / "scenes/Typed.json",
             {"typed", R"({"objects":[{"name":"Canvas","children":[{"name":"Label","components":[{"type":"Text","fontSize":"big"}]}]}]})"});
  Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
  ASSERT_TRUE(manager);
  Result<void> loaded = (*manager)->LoadSceneNow("Typed");
  ASSERT_FALSE(loaded);
  for (const char* part : {"Typed.json", "Canvas/Label", "fontSize"})
    EXPECT_NE(loaded.error().find(part), std::string::npos) << loaded.error();
}

// Data assets and input scripts: refused with an error naming the file.
TEST_F(HostileInput, DataAssetsAndScriptsAreRefusedByName) {
  for (const Hostile& h : Refused()) {
    SCOPED_TRACE(h.name);
    WriteBytes(assets_ / "resources/Bindings.json", h);
    Result<InputBindings> bindings = InputBindings::Load("Bindings");
    ASSERT_FALSE(bindings);
    EXPECT_NE(bindings.error().find("Bindings.json"), std::string::npos) << bindings.error();

    WriteBytes(data_ / "script.json", h);
    Result<InputScript> script = InputScript::Load((data_ / "script.json").string());
    ASSERT_FALSE(script);
    EXPECT_NE(script.error().find("script.json"), std::string::npos) << script.error();
  }
}

}  // namespace
}  // namespace tb::test
