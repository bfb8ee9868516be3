#pragma once
// A headless world with its own persistent data folder, skinnable models authored in code and a
// skin catalogue over them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/AssetLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "skins/PrefabSkins.h"
#include "skins/SkinMaster.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace tb::test {

// Counts the catalogue's events for as long as it lives.
class SkinEventProbe : public Component {
  TB_COMPONENT(SkinEventProbe, Component)
 public:
  int loaded = 0;
  std::vector<std::string> changed;
  void Listen(SkinMaster& master) {
    master.UpdateSkins.Subscribe(*this, [this] { ++loaded; });
    master.UpdateSkin.Subscribe(*this, [this](const std::string& name) { changed.push_back(name); });
  }
};

struct AuthoredSkin {
  std::string name;
  bool opened = false;
  std::string material = "Skin_FactoryGreen";
  int slot = 1;
};

class SkinsFixture : public WorldFixture {
 protected:
  SkinsFixture() {
    Paths::SetDataDir(data_.path());
    KeyValueStore::CloseInstance();
    log::SetEchoToStderr(false);
  }
  ~SkinsFixture() override {
    world_.reset();
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
    log::SetEchoToStderr(true);
  }

  // A model with a renderer of `slots` material slots (each "Default") and a container.
  PrefabSkins* MakeModel(const std::string& objectName, const std::string& containerName,
                         const std::vector<AuthoredSkin>& skins, int current = 0, int slots = 2) {
    world().BeginBatch();
    GameObject* go = Make(objectName);
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetMaterialNames(std::vector<std::string>(size_t(slots), "Default"));
    auto* model = go->AddComponent<PrefabSkins>();
    SkinsContainer& c = *model->Skins();
    c.containerName = containerName;
    c.currentSkinIndex = current;
    for (const AuthoredSkin& s : skins) c.skins.push_back({s.material, s.slot, s.name, s.opened});
    world().EndBatch();
    return model;
  }

  // The two authored models: "Light" (Green owned and worn, Desert, Winter, Urban) and "Heavy"
  // (Green owned and worn, Desert).
  void MakeCatalogueModels() {
    light_ = MakeModel("LightTank", "Light",
                       {{"Green", true, "Skin_FactoryGreen"}, {"Desert", false, "Skin_Desert"},
                        {"Winter", false, "Skin_Winter"}, {"Urban", false, "Skin_Urban"}});
    heavy_ = MakeModel("HeavyTank", "Heavy", {{"Green", true, "Skin_FactoryGreen"}, {"Desert", false, "Skin_Desert"}});
  }

  // A master over the given models, started by one frame; a probe listens from before its start.
  SkinMaster* MakeMaster(std::vector<PrefabSkins*> models, bool start = true) {
    world().BeginBatch();
    GameObject* go = Make("SkinMaster");
    auto* master = go->AddComponent<SkinMaster>();
    for (PrefabSkins* m : models) master->prefabsWithSkin.emplace_back(m);
    world().EndBatch();
    probe_ = MakeWith<SkinEventProbe>("Probe");
    if (SkinMaster::Instance()) probe_->Listen(*SkinMaster::Instance());
    if (start) Step();
    return master;
  }

  std::filesystem::path SkinFile() const { return data_.path() / "skinData.txt"; }
  void WriteSkinFile(const std::string& bytes) const { std::ofstream(SkinFile(), std::ios::binary) << bytes; }
  std::string ReadSkinFile() const {
    auto r = ReadTextFile(SkinFile());
    return r ? *r : "<" + r.error() + ">";
  }
  // Marks a file as written before, so the master loads instead of taking the first-run path.
  void MarkNotFirstRun() { KeyValueStore::Instance().SetInt("firstSave", 1); }

  static MaterialPtr Mat(const char* name) { return AssetLibrary::Instance().FindMaterial(name); }

  TempDir data_;
  PrefabSkins* light_ = nullptr;
  PrefabSkins* heavy_ = nullptr;
  SkinEventProbe* probe_ = nullptr;
};

// The file the authored catalogue of MakeCatalogueModels is written as.
inline constexpr const char* kAuthoredFile =
    R"({"containers":[{"skins":[{"skinName":"Green","isOpened":true},{"skinName":"Desert","isOpened":false},)"
    R"({"skinName":"Winter","isOpened":false},{"skinName":"Urban","isOpened":false}],"containerName":"Light",)"
    R"("currentSkin":"Green"},{"skins":[{"skinName":"Green","isOpened":true},{"skinName":"Desert","isOpened":false}],)"
    R"("containerName":"Heavy","currentSkin":"Green"}]})"
    "\n";

}  // namespace tb::test
