#pragma once
// The wiring the wallet's buttons share: the button of the owner's object follows the balance,
// and a press calls the owner's OnBtnClick. Binding again (a repeated InitButton) neither
// multiplies the wallet's notifications nor adds a second press handler.
#include "economy/MoneySystem.h"
#include "platform/ui/Button.h"

namespace tb {

class WalletButtonLink {
 public:
  // Owner: a component with `Ref<Button> btn`, `bool haveListner`, OnMoneyChanged(int) and
  // OnBtnClick(). Without a wallet only the button is looked up.
  template <class Owner> void Bind(Owner& owner) {
    owner.btn = owner.template GetComponent<Button>();
    MoneySystem* wallet = MoneySystem::Instance();
    if (!wallet) return;
    wallet->MoneyChanged.Subscribe(owner, [&owner](int money) { owner.OnMoneyChanged(money); });
    owner.OnMoneyChanged(wallet->CurrentMoney());
    if (owner.haveListner) return;
    if (Button* button = owner.btn.get())
      clickListener_ = button->onClick.AddListener([self = Ref<Owner>(&owner)] {
        if (self) self->OnBtnClick();
      });
    owner.haveListner = true;
  }

  // From the owner's OnDestroy.
  template <class Owner> void Unbind(Owner& owner) {
    if (MoneySystem* wallet = MoneySystem::Instance()) wallet->MoneyChanged.UnsubscribeAll(owner);
    if (Button* button = owner.btn.get(); button && owner.haveListner) button->onClick.RemoveListener(clickListener_);
  }

 private:
  int clickListener_ = 0;
};

}  // namespace tb
