#pragma once
// The skin catalogue of the whole application. Built from the containers authored on the
// skinnable models (prefabsWithSkin), restored from "skinData.txt" in the persistent data folder,
// rewritten after every change, and announced to listeners so models repaint and the shop
// refreshes.
//
// Lifetime: the first master created becomes Instance() and survives scene loading; a later
// copy destroys its object when it is created and takes no part. Restoring happens once per
// run, when the master starts: on the first run (persistent int "firstSave" absent and no
// file) the authored catalogue is written, otherwise the saved state is read (see Load).
// Listeners subscribe with their component as owner and stop receiving once destroyed. Main
// thread only; events are raised synchronously, in subscription order, inside the operation
// that raises them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/ListenerList.h"
#include "platform/object/Component.h"
#include "skins/DataSaver.h"
#include "skins/SkinsDataJson.h"
#include "skins/SkinsData.h"

namespace tb {

class PrefabSkins;
class SkinShop;

class SkinMaster : public Component {
  TB_COMPONENT(SkinMaster, Component)
 public:
  static constexpr std::string_view kFileName = "skinData.txt";
  // The persistent string that holds the file's text as well: it is written in the same store
  // transaction as what pays for a purchase, and the file is brought up to date from it when the
  // master starts.
  static constexpr std::string_view kRecordKey = "skinData";

  // The one master, or null.
  static SkinMaster* Instance();

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  // Per-scene values: the skinnable models whose containers form the catalogue, in catalogue
  // order; the shop to fill in once the catalogue is ready (optional); the persistent key that
  // marks that a file has been written.
  std::vector<Ref<PrefabSkins>> prefabsWithSkin;
  Ref<SkinShop> shop;
  std::string firstDataSaveKey = "firstSave";
  // Per-scene value: a data asset of authored containers (SkinCatalogueAsset), read when the
  // master starts; its containers follow those of prefabsWithSkin, except names already taken.
  // Empty: the models alone form the catalogue. A bad asset is logged and left out.
  std::string catalogue;

  // The whole catalogue is ready or changed.
  ListenerList<> UpdateSkins;
  // The container of this name changed its worn skin or ownership.
  ListenerList<const std::string&> UpdateSkin;

  // The catalogue has been restored this run (first-run save or successful load).
  bool isLoaded() const { return isLoaded_; }
  // The skin file's saver, in the data folder of the moment.
  DataSaver& saver();
  SkinsData& skins() { return skins_; }
  SkinsData& PrefabsSkinData() { return skins_; }

  // Position of the first container named exactly name, or -1.
  int FindContainer(std::string_view name) const;
  // Position of the first skin of cont named exactly name, or -1.
  static int FindSkin(std::string_view name, const SkinsContainer& cont);
  // The first container of that name, or null.
  SkinsContainer* GetSkin(std::string_view name) const;
  // False when the container or the skin is unknown.
  bool SkinIsOpened(std::string_view skinContainerName, std::string_view skinName) const;
  // Wears the skin (ownership is not checked), saves and raises UpdateSkin; unknown names
  // change nothing.
  void SetCurrentSkin(const std::string& skinContainerName, std::string_view skinName);
  // Owns and wears the skin, saves and raises UpdateSkin; false for unknown names. Takes no
  // money: the buyer charges the wallet.
  bool BuySkin(const std::string& skinContainerName, std::string_view skinName);

  // Writes the store's record (inside the caller's transaction, if one is open) and, once it is
  // on disk, the file; then logs "Saved".
  void Save();
  // Restores ownership and worn skins from the store's record, or from the file when the store
  // has none, then brings the other one up to date. A damaged file is moved aside to
  // skinData.txt.corrupt-<n>. With no readable record and file (or with the file missing), logs
  // "Load error! Resaving...", writes the authored catalogue and leaves isLoaded false.
  void Load();
  // A new catalogue from the models' containers, each set to its authored worn skin.
  void CreateSkinData();
  void EmitSkinsLoaded();
  void EmitUpdateSkin(const std::string& name);

 private:
  void FillShop();
  // The text of the store's record, parsed into outRecords; none when it is absent or cannot be
  // read (logged).
  std::optional<std::string> StoredRecord(SkinsDataJson& outRecords) const;
  // Ownership and worn skins from records: unknown names are skipped, isOpened false takes
  // nothing away.
  void Apply(const SkinsDataJson& records);
  void LoadCatalogueAsset();

  // Run-time state.
  std::vector<std::shared_ptr<SkinsContainer>> assetContainers_;
  bool assetRead_ = false;
  DataSaver saver_;
  SkinsData skins_;
  bool isLoaded_ = false;
  bool duplicate_ = false;
};

}  // namespace tb
