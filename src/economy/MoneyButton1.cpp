#include "economy/MoneyButton1.h"

#include <string>

#include "economy/MoneySystem.h"
#include "platform/log/Trace.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyButton1, .messages = {TB_MESSAGE(MoneyButton1, OnBtnClick), TB_MESSAGE(MoneyButton1, InitButton)})

void MoneyButton1::VisitFields(FieldVisitor& v) { v.Field("moneyAmount", moneyAmount); }

void MoneyButton1::Awake() { InitButton(); }
void MoneyButton1::OnEnable() { InitButton(); }
void MoneyButton1::Start() { InitButton(); }

void MoneyButton1::OnDestroy() {
  if (MoneySystem* wallet = MoneySystem::Instance()) wallet->MoneyChanged.UnsubscribeAll(*this);
  if (Button* button = btn.get(); button && haveListner) button->onClick.RemoveListener(clickListener_);
}

void MoneyButton1::InitButton() {
  btn = GetComponent<Button>();
  MoneySystem* wallet = MoneySystem::Instance();
  if (!wallet) return;
  wallet->MoneyChanged.Subscribe(*this, [this](int money) { OnMoneyChanged(money); });
  OnMoneyChanged(wallet->CurrentMoney());
  if (!haveListner) {
    if (Button* button = btn.get())
      clickListener_ = button->onClick.AddListener([self = Ref<MoneyButton1>(this)] {
        if (self) self->OnBtnClick();
      });
    haveListner = true;
  }
}

void MoneyButton1::OnMoneyChanged(int money) {
  if (Button* button = btn.get()) button->SetInteractable(money >= moneyAmount);
}

void MoneyButton1::OnBtnClick() {
  MoneySystem* wallet = MoneySystem::Instance();
  if (!wallet || wallet->CurrentMoney() < moneyAmount) return;
  wallet->SpendMoney(moneyAmount);
  trace::Emit("purchase", {{"price", moneyAmount}, {"kind", std::string("repeated")}});
}

}  // namespace tb
