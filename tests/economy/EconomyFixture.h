#pragma once
// A headless world with its own data folder (key-value store) and assets folder (scenes, data
// assets), the wallet helpers the economy tests share, and restarts that keep the data folder.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "economy/MoneySystem.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SystemInfo.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace tb::test {

class EconomyFixture : public WorldFixture {
 protected:
  TempDir data;
  TempDir assets;
  SceneManager* scenes = nullptr;

  EconomyFixture() {
    KeyValueStore::CloseInstance();
    Paths::SetDataDir(data.path());
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "templates");
    std::filesystem::create_directories(assets / "resources");
  }
  ~EconomyFixture() override {
    world_.reset();
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
    Paths::SetAssetsDir({});
    Prefabs::ClearCache();
    SystemInfo::ClearDate();
  }

  KeyValueStore& store() { return KeyValueStore::Instance(); }

  // Ends the run as the program does (OnApplicationQuit to everyone), then starts a new one on
  // the same data folder: a fresh world, the store reopened from disk.
  void Restart() {
    world_->Quit();
    world_.reset();
    KeyValueStore::CloseInstance();
    world_ = std::make_unique<World>();
    scenes = nullptr;
  }

  void WriteAsset(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((assets / relative).parent_path());
    std::ofstream(assets / relative) << text;
  }
  // Writes the scenes (index order as given) and adds a scene manager over them.
  void UseScenes(const std::vector<std::pair<std::string, std::string>>& named) {
    std::string index = R"({"scenes": [)";
    for (size_t i = 0; i < named.size(); ++i) {
      index += (i ? ", \"" : "\"") + named[i].first + "\"";
      WriteAsset("scenes/" + named[i].first + ".json", named[i].second);
    }
    WriteAsset("scenes/index.json", index + "]}");
    Paths::SetAssetsDir(assets.path());
    Prefabs::ClearCache();
    InstallSceneManager();
  }
  void InstallSceneManager() {
    auto created = SceneManager::Create();
    ASSERT_TRUE(created) << created.error();
    scenes = world().AddSystem(std::move(*created));
  }

  // Adds T to a new object and lets setup fill its fields before Awake runs.
  template <class T, class F> T* Spawn(std::string name, F&& setup, GameObject* parent = nullptr) {
    world().BeginBatch();
    T* c = MakeWith<T>(std::move(name), parent);
    setup(*c);
    world().EndBatch();
    return c;
  }
  MoneySystem* MakeWallet(int balance = 0, bool useSave = false) {
    return Spawn<MoneySystem>("Wallet", [&](MoneySystem& w) {
      w.currentMoney = balance;
      w.useSave = useSave;
    });
  }
};

}  // namespace tb::test
