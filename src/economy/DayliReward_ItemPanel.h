#pragma once
// One day's tile of the daily reward calendar: icon, day caption, reward or status text, a claim
// button and a cover shown over a locked day. Pressing the button of a claimable day pays the
// day's reward (coins into the wallet, or a ticket for a bonus scene) and stores it as collected.
// The tile's words are translated through the language table when the scene has one (keys
// "daily.day", "daily.money", "daily.scene", "daily.collected", "daily.locked"); in English they
// read "Day {0}", "Money {0}", "Scene {0}", "Collected" and "Lock".
#include "economy/DayliRewardStage.h"
#include "economy/ItemDeyliReward.h"
#include "platform/object/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tb {

class DayliReward_ItemPanel : public Component {
  TB_COMPONENT(DayliReward_ItemPanel, Component)
 public:
  using Stage = DayliRewardStage;

  // Set by the calendar: the day number, from 1.
  int id = 0;
  // Per-scene values (the tile template's widgets).
  Ref<GameObject> m_PanelClose;
  Ref<Image> m_ImageItem;
  Ref<Text> t_Reward;
  Ref<Text> t_Day;
  // Optional: what the day gives, "+{0} coins" or "Ticket" (keys "daily.prize_money",
  // "daily.prize_ticket").
  Ref<Text> t_Prize;
  // The claim button: the first button among the tile's children (found by SetReward).
  Ref<Button> b_Button;

  // Fills the tile for reward at stage; an Unlock tile's button claims it.
  void SetReward(const ItemDeyliReward& reward, Stage stage);
  // The claim of an Unlock tile (its button's handler).
  void Claim();
  // Writes the tile's words again in the language chosen now (message "Localize", as the
  // self-translating labels take it); the texts stay those of the stage the tile was filled at.
  void Localize();

  Stage stage() const { return stage_; }
  void OnDestroy() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  void SetDisabledColor(const Color& color);
  void WriteTexts();

  ItemDeyliReward reward_;
  Stage stage_ = Stage::Lock;
  Stage filledStage_ = Stage::Lock;  // the stage SetReward filled the texts for
  int claimListener_ = 0;
};

}  // namespace tb
