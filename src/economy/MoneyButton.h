#pragma once
// A button that buys something once for moneyAmount coins. The purchase is stored for ever under
// "IS_ACTIVATE_BUTTON" + the price, so buttons of the same price share one flag. Until bought,
// the button is pressable exactly while the balance covers the price.
#include "platform/object/Component.h"
#include "economy/WalletButtonLink.h"
#include "platform/ui/Button.h"

namespace tb {

class MoneyButton : public Component {
  TB_COMPONENT(MoneyButton, Component)
 public:
  static constexpr const char* IS_ACTIVATE_BUTTON = "IS_ACTIVATE_BUTTON";

  // Per-scene value: the price.
  int moneyAmount = 0;
  // Run-time state.
  bool haveListner = false;
  Ref<Button> btn;

  // The stored flag: 0 not bought, 1 bought.
  int m_IsActiv() const;
  void SetM_IsActiv(int value);
  bool IsActiv() const { return m_IsActiv() != 0; }
  // true stores 1; false changes nothing.
  void SetIsActiv(bool value);

  void Start() override;
  void OnDestroy() override;
  void VisitFields(FieldVisitor& v) override;

  virtual void InitButton();
  // A MoneyChanged listener.
  virtual void OnMoneyChanged(int money);
  virtual void OnBtnClick();

 protected:
  WalletButtonLink walletLink_;
};

}  // namespace tb
