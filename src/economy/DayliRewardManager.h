#pragma once
// The daily reward calendar. When it starts it compares the local date with the date stored for
// the active scene: on a new calendar day the counter of reached days moves on by one (however
// many days were skipped; after the last day the cycle starts over with every day locked). Then it
// fills one tile per day: reached days are claimable until collected, later days are locked. The
// window opens when a day is claimable. Nothing is claimed automatically.
#include <string>
#include <vector>

#include "economy/DayliReward_Panel.h"
#include "economy/DayliRewardStage.h"
#include "economy/ItemDeyliReward.h"
#include "platform/object/Component.h"

namespace tb {

class DayliReward_ItemPanel;

class DayliRewardManager : public Component {
  TB_COMPONENT(DayliRewardManager, Component)
 public:
  // Per-scene values.
  Ref<DayliReward_Panel> Panel;
  Prefab PrefabItemPanel;               // one day's tile; carries a DayliReward_ItemPanel
  std::vector<ItemDeyliReward> Rewards;  // day N is entry N - 1; the cycle length
  // The data asset the calendar is read from when the scene gives no Rewards.
  std::string rewardsAsset = "DailyRewards";

  // The name of the active scene (the date keys' suffix).
  std::string m_NameScene() const;
  // The stored counter "DRC".
  int dayliRewardCounter() const;
  void SetDayliRewardCounter(int value);
  int DayliRewardCounter() const { return dayliRewardCounter(); }

  void Awake() override;
  void Start() override;
  void VisitFields(FieldVisitor& v) override;

  // Advances the calendar: stores today, wraps after the last day, counts one day on; one
  // transaction of the store.
  void InitDay();
  // Makes the stored counter and stages a state a session could have left, with a warning per
  // value changed: the counter within 0..days, stages other than locked or collected locked,
  // and days beyond the counter that read as collected locked again. Runs when it starts.
  void RepairStoredCalendar();
  // The stage day id (from 1) shows at: Lock beyond the counter, else Collected or Unlock.
  DayliRewardStage StageOf(int id) const;

  // The tiles made by the last Start, day 1 first.
  const std::vector<Ref<DayliReward_ItemPanel>>& tiles() const { return tiles_; }

 private:
  std::vector<Ref<DayliReward_ItemPanel>> tiles_;
};

}  // namespace tb
