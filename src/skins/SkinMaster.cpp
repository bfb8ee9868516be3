#include "skins/SkinMaster.h"

#include <fmt/format.h>

#include <filesystem>

#include "platform/log/Log.h"
#include "platform/object/World.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "skins/PrefabSkins.h"
#include "skins/SkinCatalogueAsset.h"
#include "skins/SkinShop.h"

namespace tb {

TB_DEFINE_COMPONENT(SkinMaster)

namespace {
Ref<SkinMaster> gInstance;
}

SkinMaster* SkinMaster::Instance() { return gInstance.get(); }

void SkinMaster::VisitFields(FieldVisitor& v) {
  v.Field("prefabsWithSkin", prefabsWithSkin);
  v.Field("shop", shop);
  v.Field("firstDataSaveKey", firstDataSaveKey);
  v.Field("catalogue", catalogue);
}

void SkinMaster::Awake() {
  if (SkinMaster* existing = Instance(); existing && existing != this) {
    duplicate_ = true;
    Destroy(gameObject());
    return;
  }
  gInstance = this;
  World::Current().DontDestroyOnLoad(gameObject());
  isLoaded_ = false;
}

DataSaver& SkinMaster::saver() {
  // The file of the data folder as it is now: the program may move its session to another folder.
  saver_.filePath = (Paths::DataDir() / kFileName).string();
  return saver_;
}

void SkinMaster::Start() {
  if (duplicate_) return;
  KeyValueStore& store = KeyValueStore::Instance();
  const int firstSave = store.GetInt(firstDataSaveKey, -1);
  CreateSkinData();
  // An intact file is read even when "firstSave" is gone (the store was deleted or damaged):
  // its purchases stay.
  std::error_code ec;
  if (firstSave >= 0 || std::filesystem::exists(saver().filePath, ec)) {
    Load();
    return;
  }
  KeyValueStore::Transaction firstRun(store);
  Save();
  store.SetInt(firstDataSaveKey, 1);
  firstRun.Commit();
  isLoaded_ = true;
  FillShop();
  EmitSkinsLoaded();
}

void SkinMaster::CreateSkinData() {
  // Only the list is new. The containers are shared objects, so skins opened in them earlier stay
  // open after a second call.
  skins_ = SkinsData{};
  for (size_t i = 0; i < prefabsWithSkin.size(); ++i) {
    PrefabSkins* model = prefabsWithSkin[i].get();
    if (!model || !model->Skins()) {
      log::Warning("{}: SkinMaster, prefabsWithSkin[{}] names no skinnable model; it is left out of the catalogue",
                   gameObject().path(), i);
      continue;
    }
    std::shared_ptr<SkinsContainer> container = model->Skins();
    container->SetCurrentSkin(container->currentSkinIndex);
    skins_.containers.push_back(std::move(container));
  }
  LoadCatalogueAsset();
  for (const std::shared_ptr<SkinsContainer>& container : assetContainers_) {
    // The list grows inside this loop, so the check drops names taken by a model as well as a
    // repeated name within the asset itself.
    if (FindContainer(container->containerName) >= 0) continue;
    container->SetCurrentSkin(container->currentSkinIndex);
    skins_.containers.push_back(container);
  }
}

void SkinMaster::LoadCatalogueAsset() {
  if (assetRead_ || catalogue.empty()) return;
  // Set before the load is tried, so a failing asset is logged once and not read again by a later
  // CreateSkinData.
  assetRead_ = true;
  auto loaded = SkinCatalogueAsset::Load(catalogue);
  if (!loaded) {
    log::Error("{}: SkinMaster.catalogue: {}", gameObject().path(), loaded.error());
    return;
  }
  assetContainers_ = std::move(*loaded);
}

std::optional<std::string> SkinMaster::StoredRecord(SkinsDataJson& outRecords) const {
  KeyValueStore& store = KeyValueStore::Instance();
  if (!store.HasKey(kRecordKey)) return std::nullopt;
  std::string text = store.GetString(kRecordKey);
  if (!DataSaver::Parse(text, fmt::format("the key-value store's '{}'", kRecordKey), outRecords)) return std::nullopt;
  return text;
}

void SkinMaster::Load() {
  // The store's record is written in the same transaction as the payment of a purchase and the
  // file only after it, so the record is the newer of the two; the file is its copy for readers
  // outside the game, and the only save of older versions.
  SkinsDataJson fromStore, fromFile;
  const std::optional<std::string> stored = StoredRecord(fromStore);
  std::error_code ec;
  const bool fileExists = std::filesystem::exists(saver().filePath, ec);
  std::optional<std::string> fileText;
  if (fileExists) {
    Result<std::string> read = ReadTextFile(saver().filePath, DataSaver::kMaxFileBytes);
    if (!read) log::Error("Cannot load the skins: {}", read.error());
    else if (DataSaver::Parse(*read, saver().filePath, fromFile)) fileText = std::move(*read);
  }
  if (fileExists && !fileText) {
    // Kept for whoever wants to look at it; the game goes on without it.
    if (Result<std::filesystem::path> aside = MoveAsideAsCorrupt(saver().filePath))
      log::Error("the skin file {} is damaged; moved it to {}", saver().filePath, aside->string());
    else
      log::Error("the skin file {} is damaged: {}", saver().filePath, aside.error());
  }
  // A file deleted on purpose resets the skins, whatever the store remembers.
  if (!fileText && !(fileExists && stored)) {
    log::Warning("Load error! Resaving...");
    Save();
    return;
  }
  KeyValueStore& store = KeyValueStore::Instance();
  if (stored) {
    Apply(fromStore);
    // A crash between the commit of a purchase and the file's rename leaves the file behind.
    if (fileText != stored) {
      log::Warning("the skin file {} is brought up to date from the key-value store", saver().filePath);
      saver().SaveText(*stored);
    }
  } else {
    Apply(fromFile);
    store.SetString(kRecordKey, *fileText);
  }
  if (!store.HasKey(firstDataSaveKey)) store.SetInt(firstDataSaveKey, 1);
  isLoaded_ = true;
  EmitSkinsLoaded();
  FillShop();
}

void SkinMaster::Apply(const SkinsDataJson& records) {
  for (const SkinsContainerJson& record : records.containers) {
    SkinsContainer* container = GetSkin(record.containerName);
    if (!container) continue;
    for (const SkinJson& skin : record.skins) {
      if (!skin.isOpened) continue;
      const int index = FindSkin(skin.skinName, *container);
      if (index >= 0) container->skins[size_t(index)].isOpened = true;
    }
    if (!record.currentSkin.empty()) {
      const int worn = FindSkin(record.currentSkin, *container);
      if (worn >= 0) container->SetCurrentSkin(worn);
    }
  }
}

void SkinMaster::Save() {
  const std::string text = DataSaver::FileText(skins_);
  if (text.empty()) return;
  KeyValueStore& store = KeyValueStore::Instance();
  // The record joins the caller's transaction (a purchase with its payment); the file follows
  // once that is on disk.
  store.SetString(kRecordKey, text);
  store.AfterCommit([saver = saver(), text] { saver.SaveText(text); });
  log::Info("Saved");
}

int SkinMaster::FindContainer(std::string_view name) const {
  for (size_t i = 0; i < skins_.containers.size(); ++i)
    if (skins_.containers[i]->containerName == name) return int(i);
  return -1;
}

int SkinMaster::FindSkin(std::string_view name, const SkinsContainer& cont) {
  for (size_t i = 0; i < cont.skins.size(); ++i)
    if (cont.skins[i].skinName == name) return int(i);
  return -1;
}

SkinsContainer* SkinMaster::GetSkin(std::string_view name) const {
  const int index = FindContainer(name);
  return index < 0 ? nullptr : skins_.containers[size_t(index)].get();
}

bool SkinMaster::SkinIsOpened(std::string_view skinContainerName, std::string_view skinName) const {
  const SkinsContainer* container = GetSkin(skinContainerName);
  if (!container) return false;
  const int index = FindSkin(skinName, *container);
  return index >= 0 && container->skins[size_t(index)].isOpened;
}

void SkinMaster::SetCurrentSkin(const std::string& skinContainerName, std::string_view skinName) {
  SkinsContainer* container = GetSkin(skinContainerName);
  if (!container) return;
  const int index = FindSkin(skinName, *container);
  if (index < 0) return;
  container->SetCurrentSkin(index);
  Save();
  EmitUpdateSkin(skinContainerName);
}

bool SkinMaster::BuySkin(const std::string& skinContainerName, std::string_view skinName) {
  SkinsContainer* container = GetSkin(skinContainerName);
  if (!container) return false;
  const int index = FindSkin(skinName, *container);
  if (index < 0) return false;
  // A skin that is already open passes too: it is worn, saved and reported as true.
  container->skins[size_t(index)].isOpened = true;
  container->SetCurrentSkin(index);
  Save();
  EmitUpdateSkin(skinContainerName);
  return true;
}

void SkinMaster::EmitSkinsLoaded() { UpdateSkins.Raise(); }

void SkinMaster::EmitUpdateSkin(const std::string& name) { UpdateSkin.Raise(name); }

void SkinMaster::FillShop() {
  // A disabled shop is skipped here; its own OnEnable fills it later, provided isLoaded_ is set by
  // then.
  if (SkinShop* s = shop.get(); s && s->enabled()) s->InitItems();
}

}  // namespace tb
