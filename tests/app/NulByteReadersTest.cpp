// Every reader of JSON files refuses a file with a NUL byte, naming its offset: the game's own
// files (the skin save, an input script), the scene index and templates, and each data asset.
// Each file is the real one with a NUL byte and garbage after it, which the JSON library alone
// would read as the real one.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "economy/AdvertUnits.h"
#include "economy/ItemDeyliReward.h"
#include "layout_editor/bl_LayoutCustomizerSettings.h"
#include "localization/ActiveLanguagesSO.h"
#include "platform/ads/TestAdNetwork.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputScript.h"
#include "platform/log/Log.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "skins/DataSaver.h"
#include "skins/SkinCatalogueAsset.h"
#include "support/TempDir.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

template <class T>
std::string ErrorOf(const Result<T>& r) {
  return r ? std::string("<loaded>") : r.error();
}

TEST(NulByteReaders, EveryReaderRefusesTheFileNamingTheOffset) {
  const fs::path realAssets = Paths::AssetsDir();
  test::TempDir dir;
  const fs::path assets = dir / "assets";
  fs::copy(realAssets, assets, fs::copy_options::recursive);
  const fs::path script = dir / "script.json";
  std::ofstream(script) << R"({"actions": [{"at": 1.0, "quit": true}]})";
  std::ofstream(dir / "skinData.txt") << R"({"containers":[{"containerName":"Tanks","skins":[{"skinName":"Green","isOpened":true}],"currentSkin":"Green"}]})" "\n";
  Paths::SetAssetsDir(assets);
  log::SetEchoToStderr(false);

  // How each reader reports a failure: its error, or the errors and warnings it logged.
  const auto logged = [](const std::function<void()>& read) {
    log::Capture capture;
    read();
    std::string errors;
    for (const log::Capture::Line& line : capture.Lines())
      if (line.level <= log::Level::Warning) errors += line.text + "\n";
    return errors.empty() ? std::string("<loaded>") : errors;
  };
  struct Case {
    fs::path file;
    std::function<std::string()> read;
  } cases[] = {
      {dir / "skinData.txt", [&] { return logged([&] { SkinsDataJson out; DataSaver((dir / "skinData.txt").string()).TryLoad(out); }); }},
      {script, [&] { return ErrorOf(InputScript::Load(script.string())); }},
      // Before the scene index is changed: the calendar names scenes of the index.
      {assets / "resources" / "DailyRewards.json",
       [] {
         Result<std::unique_ptr<SceneManager>> scenes = SceneManager::Create();
         return scenes ? ErrorOf(LoadDayliRewards("DailyRewards")) : scenes.error();
       }},
      {assets / "scenes" / "index.json", [] { return ErrorOf(SceneManager::Create()); }},
      {assets / "templates" / "Money_Popup.json", [] {
         Prefabs::ClearCache();
         return ErrorOf(Prefabs::Get("Money_Popup"));
       }},
      {assets / "resources" / "InputBindings.json", [] { return ErrorOf(InputBindings::Load("InputBindings")); }},
      {assets / "resources" / "AdNetwork.json", [] { return ErrorOf(LoadTestAdNetworkSettings("AdNetwork")); }},
      {assets / "resources" / "Active Languages.json", [] { return ErrorOf(ActiveLanguagesSO::Load()); }},
      {assets / "resources" / "SkinCatalogue.json", [] { return ErrorOf(SkinCatalogueAsset::Load()); }},
      {assets / "resources" / "AdvertUnits.json", [&] { return logged([] { AdvertUnits::Reload(); AdvertUnits::Get(); }); }},
      {assets / "resources" / "LayoutCustomizerSettings.json",
       [&] { return logged([] { bl_LayoutCustomizerSettings::ResetForTests(); bl_LayoutCustomizerSettings::Instance(); }); }},
  };
  for (const Case& c : cases) {
    // The real file reads well; with a NUL byte and garbage after it, it is refused.
    ASSERT_EQ(c.read(), "<loaded>") << c.file;
    const uintmax_t size = fs::file_size(c.file);
    std::ofstream(c.file, std::ios::app | std::ios::binary) << std::string("\0{garbage", 9);
    const std::string error = c.read();
    EXPECT_NE(error.find("a NUL byte at byte offset " + std::to_string(size)), std::string::npos) << c.file << ": " << error;
  }
  AdvertUnits::Reload();
  bl_LayoutCustomizerSettings::ResetForTests();
  Prefabs::ClearCache();
  log::SetEchoToStderr(true);
  Paths::SetAssetsDir({});
}

}  // namespace
}  // namespace tb
