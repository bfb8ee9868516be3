#pragma once
// A button that gives free coins: once per appearance (SingleUse), on every press (MultipleUse,
// the label shows singleRewardText for restoreTime seconds), or once for ever (OneUseInGame, the
// claim is stored under buttonID + "_state"). A claimed single or one-use button says
// "Collected" (money.collected) and goes inactive.
#include <string>

#include "platform/object/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tb {

enum class RewardButtonType { None = 0, SingleUse = 1, MultipleUse = 2, OneUseInGame = 3 };

class MoneyRewardButton : public Component {
  TB_COMPONENT(MoneyRewardButton, Component)
 public:
  static constexpr const char* stateKey = "_state";

  // Per-scene values.
  std::string buttonID = "#ID_0000";
  std::string singleRewardText = "Награда получена!";
  // Optional key of the language table for singleRewardText (which stays the fallback).
  std::string singleRewardTextKey;
  Ref<Text> buttonText;
  bool changeText = false;     // the label shows the amount when the button is enabled
  float restoreTime = 1;       // seconds of game time a MultipleUse label shows singleRewardText
  int moneyRewardAmount = 100;
  RewardButtonType buttonType = RewardButtonType::None;

  // Run-time state.
  Ref<Button> _button;
  bool _canGetReward = false;
  std::string _oldText;
  bool collected_ = false;  // the label says "Collected"
  std::string labelBeforeCollected_;

  void Awake() override;
  void OnEnable() override;
  void ShowCollected();
  void OnDestroy() override;
  void VisitFields(FieldVisitor& v) override;

  void OnClick();
  // OneUseInGame: claimable while the stored state is above 0 (default 1); other types: true.
  void LoadState();
  // Stores 1 while claimable, else -1.
  void SaveState();
  // Waits restoreTime seconds, then puts _oldText back on the label.
  Routine RestoreText();

 private:
  // singleRewardText, translated when singleRewardTextKey is set.
  std::string RewardText() const;
  void SetLabel(const std::string& text);
  void Pay();
  int clickListener_ = 0;
};

}  // namespace tb
