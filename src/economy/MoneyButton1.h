#pragma once
// A button that takes moneyAmount coins on every press; pressable exactly while the balance
// covers the price. Nothing is stored or logged.
#include "platform/object/Component.h"
#include "economy/WalletButtonLink.h"
#include "platform/ui/Button.h"

namespace tb {

class MoneyButton1 : public Component {
  TB_COMPONENT(MoneyButton1, Component)
 public:
  // Per-scene value: the price.
  int moneyAmount = 0;
  // Run-time state.
  bool haveListner = false;
  Ref<Button> btn;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void VisitFields(FieldVisitor& v) override;

  // Finds the button; with a wallet, subscribes and attaches the press handler (each once).
  void InitButton();
  void OnMoneyChanged(int money);
  void OnBtnClick();

 private:
  WalletButtonLink walletLink_;
};

}  // namespace tb
