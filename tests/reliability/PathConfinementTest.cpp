// Names that files, scripts and the command line give: none reaches outside the assets and the
// persistent data folders. Scene names resolve only through the scene index.
#include <gtest/gtest.h>

#include <fstream>

#include "localization/Language.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputScript.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneLoader.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

// Escaping names; the file "secret" beside the assets folder is what each would reach.
const char* const kEscapes[] = {"../secret", "../../secret", "/tmp/secret", "a/../../secret", "..", "a\\..\\..\\secret"};

// Creates missing parent folders, and opening the stream truncates, so a second call on the same
// path replaces the file; the index test relies on this to swap index.json for each name.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Assets and data are sibling folders inside one temporary root, so "../secret" taken from either
// lands on a file planted in that root.
class PathConfinement : public ::testing::Test {
 protected:
  PathConfinement() {
    log::SetEchoToStderr(false);
    // The store, language table and template cache outlive a single test, so they are dropped here
    // and again in the destructor; otherwise a test could see what was loaded from another test's
    // folders.
    KeyValueStore::CloseInstance();
    Paths::SetAssetsDir(root_ / "assets");
    Paths::SetDataDir(root_ / "data");
    Language::ResetForTests();
    Prefabs::ClearCache();
    // What an escape would read, in every folder one or two levels up.
    for (const char* dir : {"", "assets", "assets/scenes", "assets/templates", "assets/resources", "assets/streaming"}) {
      // Planted both with and without the extension, since some loaders append ".json" to the name
      // they get. The content is a valid scene, so an escape would succeed and create an object
      // named Secret.
      Write(root_ / dir / "secret.json", R"({"objects":[{"name":"Secret"}]})");
      Write(root_ / dir / "secret", R"({"name":"Secret"})");
    }
    Write(root_ / "assets/scenes/index.json", R"({"scenes":["Menu"]})");
    Write(root_ / "assets/scenes/Menu.json", R"({"objects":[{"name":"MenuRoot"}]})");
  }
  ~PathConfinement() override {
    KeyValueStore::CloseInstance();
    Paths::SetAssetsDir({});
    Paths::SetDataDir({});
    Language::ResetForTests();
    Prefabs::ClearCache();
    log::SetEchoToStderr(true);
  }
  // Declared before world_, so the folder is deleted only after the world is destroyed.
  TempDir root_;
  World world_;
};

TEST_F(PathConfinement, SceneNamesResolveOnlyThroughTheIndex) {
  Result<std::unique_ptr<SceneManager>> manager = SceneManager::Create();
  ASSERT_TRUE(manager) << manager.error();
  for (const char* name : kEscapes) {
    SCOPED_TRACE(name);
    Result<void> now = (*manager)->LoadSceneNow(name);
    ASSERT_FALSE(now);
    // Checking the message shows that the index lookup refused the name, not a file that was
    // missing or failed to parse.
    EXPECT_NE(now.error().find("not in the scene index"), std::string::npos) << now.error();
    EXPECT_TRUE((*manager)->LoadScene(name)->failed);
  }
  EXPECT_EQ(GameObject::Find("Secret"), nullptr);
  // An index that lists an escaping name is refused as a whole.
  for (const char* name : kEscapes) {
    SCOPED_TRACE(name);
    // Doubled braces are literal braces to fmt, and dump() adds the quotes and escapes
    // backslashes, so the index stays valid JSON and only the name can be at fault.
    Write(root_ / "assets/scenes/index.json", fmt::format(R"({{"scenes":["Menu", {}]}})", nlohmann::json(name).dump()));
    Result<std::unique_ptr<SceneManager>> bad = SceneManager::Create();
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("plain file name"), std::string::npos) << bad.error();
  }
}

TEST_F(PathConfinement, TemplateNamesInScenesStayInTheTemplatesFolder) {
  for (const char* name : kEscapes) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Prefabs::Get(name));
    // The nested braces build {"objects":[{"template":name}]}.
    const nlohmann::json scene = {{"objects", {{{"template", name}}}}};
    Result<std::vector<GameObject*>> built = SceneLoader::BuildScene(scene, "Menu.json");
    EXPECT_FALSE(built);
  }
  // Also catches a template that was built into the world before the load reported its error.
  EXPECT_EQ(GameObject::Find("Secret"), nullptr);
}

TEST_F(PathConfinement, ScriptScreenshotsCannotNameOtherFolders) {
  for (const char* file : {"../shot.png", "/tmp/shot.png", "shots/../../shot.png", "..\\shot.png", "/shot.png"}) {
    SCOPED_TRACE(file);
    const std::string text = fmt::format(R"({{"actions":[{{"at":0,"screenshot":{}}}]}})", nlohmann::json(file).dump());
    Result<InputScript> script = InputScript::Parse(text, "s.json");
    ASSERT_FALSE(script);
    EXPECT_NE(script.error().find("s.json"), std::string::npos);
  }
  // The same script shape with a subfolder name parses, so the refusals above come from the path
  // alone.
  EXPECT_TRUE(InputScript::Parse(R"({"actions":[{"at":0,"screenshot":"shots/end.png"}]})", "s.json"));
}

TEST_F(PathConfinement, DataAssetsStreamingFilesAndDataFilesStayInTheirFolders) {
  for (const char* name : kEscapes) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Paths::DataAssetPath(name));
    EXPECT_FALSE(InputBindings::Load(name));
    EXPECT_FALSE(ReadStreamingFile(name));
    EXPECT_FALSE(ReadDataFile(name));
    EXPECT_FALSE(WriteDataFile(name, "x"));
    Language::Request(name);
  }
  // Nothing was copied or written above the data folder, and the secrets are untouched.
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "secret"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "x"));
  std::ifstream in(root_ / "secret");
  // Had WriteDataFile followed "../secret" from the data folder, this file would now hold "x".
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"name":"Secret"})");
}

}  // namespace
}  // namespace tb::test
