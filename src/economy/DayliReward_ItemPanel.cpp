/*
 * Fills one calendar tile and pays its day when the button is pressed. SetReward keeps the reward
 * and the stage, finds the button, and either attaches the claim handler or makes the button
 * inactive. Claim works from those kept values, so SetReward has to run first, and id must be set
 * before it because the captions and the stored stage use it. The stage is held twice: stage_
 * moves on with a claim, while filledStage_ stays at what the texts were chosen for.
 */
#include "economy/DayliReward_ItemPanel.h"

#include "economy/EconomyText.h"
#include "economy/MoneySystem.h"
#include "economy/Utility.h"
#include "platform/log/Trace.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {

TB_DEFINE_COMPONENT(DayliReward_ItemPanel, .messages = {TB_MESSAGE(DayliReward_ItemPanel, Claim),
                                                         TB_MESSAGE(DayliReward_ItemPanel, Localize)})

void DayliReward_ItemPanel::VisitFields(FieldVisitor& v) {
  v.Field("id", id);
  v.Field("m_PanelClose", m_PanelClose);
  v.Field("m_ImageItem", m_ImageItem);
  v.Field("t_Reward", t_Reward);
  v.Field("t_Day", t_Day);
  v.Field("t_Prize", t_Prize);
}

void DayliReward_ItemPanel::OnDestroy() {
  // claimListener_ stays 0 on a tile that was never filled as claimable, so there is nothing to
  // remove then.
  if (Button* button = b_Button.get(); button && claimListener_) button->onClick.RemoveListener(claimListener_);
}

void DayliReward_ItemPanel::SetDisabledColor(const Color& color) {
  Button* button = b_Button.get();
  if (!button) return;
  ColorBlock colors = button->colors();
  colors.disabledColor = color;
  button->SetColors(colors);
}

void DayliReward_ItemPanel::WriteTexts() {
  const bool scene = reward_.TypeReward == ItemDeyliReward::Type::SCENE;
  if (Text* day = t_Day.get()) day->SetText(EconomyText("daily.day", "Day {0}", id));
  if (Text* prize = t_Prize.get())
    prize->SetText(scene ? EconomyText("daily.prize_ticket", "Ticket")
                         : EconomyText("daily.prize_money", "+{0} coins", reward_.Reward));
  Text* text = t_Reward.get();
  if (!text) return;
  // The status line carries the day number, not the amount: id 3 with a MONEY reward of 100 gives
  // "Money 3" here and "+100 coins" on t_Prize. Reading filledStage_ keeps that wording when
  // Localize runs after a claim.
  switch (filledStage_) {
    case Stage::Unlock:
      text->SetText(scene ? EconomyText("daily.scene", "Scene {0}", id) : EconomyText("daily.money", "Money {0}", id));
      break;
    case Stage::Collected: text->SetText(EconomyText("daily.collected", "Collected")); break;
    case Stage::Lock: text->SetText(EconomyText("daily.locked", "Lock")); break;
  }
}

void DayliReward_ItemPanel::Localize() { WriteTexts(); }

void DayliReward_ItemPanel::SetReward(const ItemDeyliReward& reward, Stage stage) {
  reward_ = reward;
  stage_ = stage;
  filledStage_ = stage;
  if (Image* image = m_ImageItem.get()) image->SetSprite(reward.SpriteItem);
  if (GameObject* cover = m_PanelClose.get()) cover->SetActive(false);
  b_Button = GetComponentInChildren<Button>(true);
  WriteTexts();
  Button* button = b_Button.get();
  switch (stage) {
    case Stage::Unlock:
      // A refill at Unlock keeps the first handler. It captures the tile, not the reward, so a
      // press pays whatever SetReward stored last.
      if (button && !claimListener_)
        claimListener_ = button->onClick.AddListener([self = Ref<DayliReward_ItemPanel>(this)] {
          if (self) self->Claim();
        });
      break;
    case Stage::Collected:
      if (button) button->SetInteractable(false);
      break;
    case Stage::Lock:
      SetDisabledColor(Color(1, 1, 1, 1));
      if (button) button->SetInteractable(false);
      if (GameObject* cover = m_PanelClose.get()) cover->SetActive(true);
      break;
  }
}

void DayliReward_ItemPanel::Claim() {
  // Only a claimable day pays, and only once.
  if (stage_ != Stage::Unlock) return;
  // Set before the payment, so a second call of Claim made while the first still runs stops at the
  // check above.
  stage_ = Stage::Collected;
  // The reward and the day's stage are one step of the store: a crash keeps both or neither.
  KeyValueStore::Transaction claim(KeyValueStore::Instance());
  // Reward has two meanings: 5 on a SCENE day unlocks build index 5, on a MONEY day it adds 5
  // coins.
  if (reward_.TypeReward == ItemDeyliReward::Type::SCENE) {
    Utility::SetUnlockScene(reward_.Reward);
    trace::Emit("reward", {{"source", std::string("calendar")}, {"day", id}, {"scene", reward_.Reward}});
  } else if (MoneySystem* wallet = MoneySystem::Instance()) {
    wallet->AddMoney(reward_.Reward);
    trace::Emit("reward", {{"source", std::string("calendar")}, {"day", id}, {"amount", reward_.Reward}});
  }
  // Green is set as the disabled colour, so it shows once the button stops being interactable.
  SetDisabledColor(Color(0, 1, 0, 1));
  if (Button* button = b_Button.get()) button->SetInteractable(false);
  Utility::SetStageButtonDayliReward(id, Stage::Collected);
  claim.Commit();
}

}  // namespace tb
