/*
 * Pays free coins on a press and decides by buttonType whether another press may pay. OnEnable
 * takes the right to a reward from LoadState and makes the label and button match; OnClick pays
 * and, for the two limited types, clears _canGetReward and calls ShowCollected. Only OneUseInGame
 * uses the store, so a SingleUse button can pay again after each enable. Two labels are remembered
 * separately: _oldText for RestoreText, labelBeforeCollected_ for a button that comes back from
 * "Collected".
 */
#include "economy/MoneyRewardButton.h"

#include "economy/EconomyText.h"
#include "economy/MoneySystem.h"
#include "platform/log/Trace.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyRewardButton, .messages = {TB_MESSAGE(MoneyRewardButton, OnClick)},
                    .routines = {TB_ROUTINE(MoneyRewardButton, RestoreText)})

void MoneyRewardButton::VisitFields(FieldVisitor& v) {
  v.Field("buttonID", buttonID);
  v.Field("singleRewardText", singleRewardText);
  v.Field("singleRewardTextKey", singleRewardTextKey);
  v.Field("buttonText", buttonText);
  v.Field("changeText", changeText);
  v.Field("restoreTime", restoreTime);
  v.Field("moneyRewardAmount", moneyRewardAmount);
  v.Field("buttonType", buttonType);
}

void MoneyRewardButton::Awake() {
  _button = GetComponent<Button>();
  if (Button* button = _button.get())
    clickListener_ = button->onClick.AddListener([self = Ref<MoneyRewardButton>(this)] {
      if (self) self->OnClick();
    });
  // Taken before a press can replace the label; with changeText set, OnEnable overwrites it with
  // the amount.
  if (Text* label = buttonText.get()) _oldText = label->text();
}

void MoneyRewardButton::OnDestroy() {
  if (Button* button = _button.get()) button->onClick.RemoveListener(clickListener_);
}

void MoneyRewardButton::OnEnable() {
  LoadState();
  if (changeText) {
    _oldText = std::to_string(moneyRewardAmount);
    SetLabel(_oldText);
  }
  if (!_canGetReward) {
    ShowCollected();
  } else if (collected_) {
    // A single-use button pays again once it is shown again: its label and look come back.
    collected_ = false;
    SetLabel(labelBeforeCollected_);
    if (Button* button = _button.get()) button->SetInteractable(true);
  }
}

void MoneyRewardButton::ShowCollected() {
  // The label is saved only on the first call. A claimed OneUseInGame button comes here at each
  // enable, and saving again could store "Collected" as the label to restore.
  if (!collected_)
    if (Text* label = buttonText.get()) labelBeforeCollected_ = label->text();
  collected_ = true;
  SetLabel(EconomyText("money.collected", "Collected"));
  if (Button* button = _button.get()) button->SetInteractable(false);
}

void MoneyRewardButton::LoadState() {
  if (buttonType == RewardButtonType::OneUseInGame)
    _canGetReward = KeyValueStore::Instance().GetInt(buttonID + stateKey, 1) > 0;
  else
    _canGetReward = true;
}

// The default buttonID gives the key "#ID_0000_state", so OneUseInGame buttons left with the same
// ID share one claim.
void MoneyRewardButton::SaveState() { KeyValueStore::Instance().SetInt(buttonID + stateKey, _canGetReward ? 1 : -1); }

void MoneyRewardButton::SetLabel(const std::string& text) {
  if (Text* label = buttonText.get()) label->SetText(text);
}

void MoneyRewardButton::Pay() {
  if (MoneySystem* wallet = MoneySystem::Instance()) {
    wallet->AddMoney(moneyRewardAmount);
    trace::Emit("reward", {{"source", std::string("button")}, {"amount", moneyRewardAmount}, {"button", buttonID}});
  }
}

std::string MoneyRewardButton::RewardText() const {
  return singleRewardTextKey.empty() ? singleRewardText : EconomyText(singleRewardTextKey, singleRewardText);
}

void MoneyRewardButton::OnClick() {
  switch (buttonType) {
    case RewardButtonType::OneUseInGame: {
      if (!_canGetReward) return;
      // The payment and the claim are one step of the store: a crash keeps both or neither.
      KeyValueStore::Transaction claim(KeyValueStore::Instance());
      Pay();
      // Must come before SaveState, which writes this member: the other way round it would store
      // 1, and the next LoadState would allow a second claim.
      _canGetReward = false;
      SaveState();
      claim.Commit();
      ShowCollected();
      break;
    }
    case RewardButtonType::MultipleUse:
      Pay();
      SetLabel(RewardText());
      // Drops a wait still running from an earlier press. With restoreTime 1 and presses at 0 and
      // 0.6 seconds, the label returns at 1.6 seconds; otherwise the first wait would cut the
      // second text short at 1.
      StopAllRoutines();
      StartRoutine(RestoreText());
      break;
    case RewardButtonType::SingleUse:
      if (!_canGetReward) return;
      Pay();
      _canGetReward = false;
      ShowCollected();
      break;
    case RewardButtonType::None:
      break;
  }
}

Routine MoneyRewardButton::RestoreText() {
  co_await WaitForSeconds(restoreTime);
  SetLabel(_oldText);
}

}  // namespace tb
