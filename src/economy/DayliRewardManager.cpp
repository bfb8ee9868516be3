#include "economy/DayliRewardManager.h"

#include <limits>

#include "economy/DayliReward_ItemPanel.h"
#include "economy/Utility.h"
#include "localization/DemoScene_LanguageOptions.h"
#include "platform/log/Log.h"
#include "platform/scenes/Prefabs.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {

TB_DEFINE_COMPONENT(DayliRewardManager, .messages = {TB_MESSAGE(DayliRewardManager, InitDay)})

void DayliRewardManager::VisitFields(FieldVisitor& v) {
  v.Field("Panel", Panel);
  v.Field("PrefabItemPanel", PrefabItemPanel);
  v.Field("Rewards", Rewards);
  v.Field("rewardsAsset", rewardsAsset);
}

std::string DayliRewardManager::m_NameScene() const {
  const SceneManager* scenes = SceneManager::Instance();
  return scenes ? scenes->activeScene().name : std::string();
}

int DayliRewardManager::dayliRewardCounter() const { return KeyValueStore::Instance().GetInt(Utility::DRC, 0); }
void DayliRewardManager::SetDayliRewardCounter(int value) { KeyValueStore::Instance().SetInt(Utility::DRC, value); }

void DayliRewardManager::Awake() {
  // Rewards given by the scene take precedence over the asset.
  if (!Rewards.empty() || rewardsAsset.empty()) return;
  Result<std::vector<ItemDeyliReward>> loaded = LoadDayliRewards(rewardsAsset);
  if (!loaded) {
    log::Error("DayliRewardManager on {}: rewardsAsset: {}", gameObject().path(), loaded.error());
    Destroy(this);
    return;
  }
  Rewards = std::move(*loaded);
}

void DayliRewardManager::InitDay() {
  // The date, the wrap and the counter are one step of the store: a crash inside the advance
  // keeps the calendar as it was.
  KeyValueStore::Transaction advance(KeyValueStore::Instance());
  Utility::SetDataLaunchLevel(m_NameScene());
  const int days = int(Rewards.size());
  if (dayliRewardCounter() >= days) {
    SetDayliRewardCounter(0);
    for (int id = 1; id <= days; ++id) Utility::SetStageButtonDayliReward(id, DayliRewardStage::Lock);
  }
  SetDayliRewardCounter(dayliRewardCounter() + 1);
  advance.Commit();
}

void DayliRewardManager::RepairStoredCalendar() {
  KeyValueStore& store = KeyValueStore::Instance();
  const int days = int(Rewards.size());
  KeyValueStore::Transaction repair(store);
  const int counter = store.GetIntInRange(Utility::DRC, 0, 0, days);
  if (store.HasKey(Utility::DRC) && store.GetInt(Utility::DRC, counter + 1) != counter) SetDayliRewardCounter(counter);
  for (int id = 1; id <= days; ++id) {
    const std::string key = Utility::StageKey(id);
    if (!store.HasKey(key)) continue;
    const int stage = store.GetIntInRange(key, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (stage != int(DayliRewardStage::Lock) && stage != int(DayliRewardStage::Collected)) {
      log::Warning("the calendar day {} holds the stage {} under '{}', which no session stores; it is locked again", id,
                   stage, key);
      Utility::SetStageButtonDayliReward(id, DayliRewardStage::Lock);
    } else if (stage == int(DayliRewardStage::Collected) && id > counter) {
      // Left by an advance that was interrupted between the counter and the stages (older
      // builds wrote them one by one): the day would never become claimable again.
      log::Warning("the calendar day {} is collected under '{}' while the counter '{}' is {}: an interrupted "
                   "advance; the day is locked again so the week can be claimed",
                   id, key, Utility::DRC, counter);
      Utility::SetStageButtonDayliReward(id, DayliRewardStage::Lock);
    } else if (store.GetInt(key, stage + 1) != stage) {
      Utility::SetStageButtonDayliReward(id, DayliRewardStage(stage));
    }
  }
  repair.Commit();
}

// The counter decides first. At counter 3, day 4 is locked whatever is stored, while day 2 is
// claimable unless stored as collected; a stored Lock on a reached day therefore shows as Unlock.
DayliRewardStage DayliRewardManager::StageOf(int id) const {
  if (id > dayliRewardCounter()) return DayliRewardStage::Lock;
  return Utility::GetStageButtonDayliReward(id) == DayliRewardStage::Collected ? DayliRewardStage::Collected
                                                                               : DayliRewardStage::Unlock;
}

void DayliRewardManager::Start() {
  if (Rewards.empty()) {
    log::Error("DayliRewardManager on {}: Rewards: the calendar has no days", gameObject().path());
    Destroy(this);
    return;
  }
  DayliReward_Panel* panel = Panel.get();
  if (panel) panel->Close();
  RepairStoredCalendar();

  // A new local calendar day since the stored one advances the calendar by one step; a clock set
  // back before the stored date changes nothing.
  const LocalDate stored = Utility::GetDataLaunchLevel(m_NameScene());
  const int days = Utility::DaysBetween(stored, SystemInfo::Today());
  if (days >= 1) InitDay();

  // A reload the player caused by changing a setting is no new visit: the calendar stays closed.
  const bool openByItself = !DemoScene_LanguageOptions::ConsumeSettingsReload();
  tiles_.clear();
  for (int i = 0; i < int(Rewards.size()); ++i) {
    const int id = i + 1;
    const DayliRewardStage stage = StageOf(id);
    if (openByItself && stage == DayliRewardStage::Unlock && panel && !panel->IsOpen()) panel->Open();
    if (!PrefabItemPanel) continue;
    GameObject* tile = Instantiate(PrefabItemPanel, panel ? &panel->content() : &transform());
    DayliReward_ItemPanel* item = tile ? tile->GetComponent<DayliReward_ItemPanel>() : nullptr;
    if (!item) {
      log::Error("DayliRewardManager on {}: PrefabItemPanel: template {} has no DayliReward_ItemPanel",
                 gameObject().path(), PrefabItemPanel.name());
      if (tile) Destroy(tile);
      PrefabItemPanel = {};
      continue;
    }
    item->id = id;
    tile->SetName("Day_" + std::to_string(id));  // so scripts and tests can name a day's tile
    item->SetReward(Rewards[size_t(i)], stage);
    tiles_.push_back(item);
  }
}

}  // namespace tb
