#pragma once
// A headless world with physics and its own assets folder (scenes and templates written by the
// test), and builders for the small UI pieces the battle-flow tests share.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/input/Screen.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Paths.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace tb::test {

class BattleFlowFixture : public WorldFixture {
 protected:
  TempDir assets;
  SceneManager* scenes = nullptr;

  BattleFlowFixture() {
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "templates");
    Paths::SetAssetsDir(assets.path());
    Prefabs::ClearCache();
    Screen::SetSize(1280, 720);
    AudioMixer::Main().Reset();
    AudioListener::SetVolume(1);
  }
  ~BattleFlowFixture() override {
    world_.reset();
    Paths::SetAssetsDir({});
    Prefabs::ClearCache();
    AudioMixer::Main().Reset();
    AudioListener::SetVolume(1);
  }

  void WriteAsset(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((assets / relative).parent_path());
    std::ofstream(assets / relative) << text;
  }
  void WriteTemplate(const std::string& name, const std::string& text) {
    WriteAsset("templates/" + name + ".json", text);
    Prefabs::ClearCache();
  }
  Prefab Template(const std::string& name) {
    auto p = Prefabs::Get(name);
    EXPECT_TRUE(p) << p.error();
    return p ? *p : Prefab();
  }
  // Writes the scenes (index order as given) and installs a scene manager over them; it must be
  // the world's first system, so call this before anything else adds one.
  void UseScenes(const std::vector<std::pair<std::string, std::string>>& named) {
    std::string index = R"({"scenes": [)";
    for (size_t i = 0; i < named.size(); ++i) {
      index += (i ? ", \"" : "\"") + named[i].first + "\"";
      WriteAsset("scenes/" + named[i].first + ".json", named[i].second);
    }
    WriteAsset("scenes/index.json", index + "]}");
    auto created = SceneManager::Create();
    ASSERT_TRUE(created) << created.error();
    scenes = world().AddSystem(std::move(*created));
  }
  void InstallPhysics() { PhysicsSystem::Install(world()); }

  // Adds T to a new object and lets setup fill its fields before Awake runs, as a scene does.
  template <class T, class F> T* Spawn(std::string name, F&& setup, GameObject* parent = nullptr) {
    world().BeginBatch();
    T* c = MakeWith<T>(std::move(name), parent);
    setup(*c);
    world().EndBatch();
    return c;
  }

  // The same on a new widget (an object with a RectTransform) below parent.
  template <class T, class F> T* SpawnWidget(std::string name, F&& setup, GameObject* parent) {
    world().BeginBatch();
    T* c = MakeWidget(std::move(name), parent)->AddComponent<T>();
    setup(*c);
    world().EndBatch();
    return c;
  }

  // UI pieces: a screen canvas scaled from a 1280 x 720 reference, and widgets below it.
  GameObject* MakeCanvas(std::string name, bool withScaler = true) {
    GameObject* o = world().CreateObject(std::move(name), nullptr, &RectTransform::StaticClass());
    o->AddComponent<Canvas>();
    if (withScaler) {
      auto* scaler = o->AddComponent<CanvasScaler>();
      scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
      scaler->referenceResolution = {1280, 720};
    }
    return o;
  }
  GameObject* MakeWidget(std::string name, GameObject* parent) {
    return world().CreateObject(std::move(name), &parent->transform(), &RectTransform::StaticClass());
  }
  template <class T> T* MakeWidgetWith(std::string name, GameObject* parent) {
    return MakeWidget(std::move(name), parent)->AddComponent<T>();
  }
};

}  // namespace tb::test
