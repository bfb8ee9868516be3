/*
 * Charges the price on each press that the balance covers. The wallet link is bound when the
 * component starts up, and OnMoneyChanged enables or disables the button as the balance moves.
 */
#include "economy/MoneyButton1.h"

#include <string>

#include "economy/MoneySystem.h"
#include "platform/log/Trace.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyButton1, .messages = {TB_MESSAGE(MoneyButton1, OnBtnClick), TB_MESSAGE(MoneyButton1, InitButton)})

void MoneyButton1::VisitFields(FieldVisitor& v) { v.Field("moneyAmount", moneyAmount); }

// All three start-up steps try to bind, so a wallet that appears after Awake can still be found by
// a later one; repeats add no second subscription.
void MoneyButton1::Awake() { InitButton(); }
void MoneyButton1::OnEnable() { InitButton(); }
void MoneyButton1::Start() { InitButton(); }

void MoneyButton1::OnDestroy() { walletLink_.Unbind(*this); }

void MoneyButton1::InitButton() { walletLink_.Bind(*this); }

void MoneyButton1::OnMoneyChanged(int money) {
  if (Button* button = btn.get()) button->SetInteractable(money >= moneyAmount);
}

void MoneyButton1::OnBtnClick() {
  MoneySystem* wallet = MoneySystem::Instance();
  // Checked again here because OnBtnClick is also a message and can arrive without the button. At
  // a price of 50 and a balance of 120, two calls pay and the third does nothing.
  if (!wallet || wallet->CurrentMoney() < moneyAmount) return;
  wallet->SpendMoney(moneyAmount);
  trace::Emit("purchase", {{"price", moneyAmount}, {"kind", std::string("repeated")}});
}

}  // namespace tb
