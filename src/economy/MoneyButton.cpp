/*
 * Sells something once and remembers the sale in the key-value store. InitButton binds the button
 * to the wallet through walletLink_ and OnDestroy unbinds it; in between, OnMoneyChanged matches
 * the button to the balance until the stored flag says bought.
 */
#include "economy/MoneyButton.h"

#include <string>

#include "economy/MoneySystem.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyButton, .messages = {TB_MESSAGE(MoneyButton, OnBtnClick), TB_MESSAGE(MoneyButton, InitButton)})

void MoneyButton::VisitFields(FieldVisitor& v) { v.Field("moneyAmount", moneyAmount); }

int MoneyButton::m_IsActiv() const {
  // A price of 50 reads the key "IS_ACTIVATE_BUTTON50"; a missing entry counts as 0, not bought.
  return KeyValueStore::Instance().GetInt(IS_ACTIVATE_BUTTON + std::to_string(moneyAmount), 0);
}

void MoneyButton::SetM_IsActiv(int value) {
  KeyValueStore::Instance().SetInt(IS_ACTIVATE_BUTTON + std::to_string(moneyAmount), value);
}

void MoneyButton::SetIsActiv(bool value) {
  if (value) SetM_IsActiv(1);
}

void MoneyButton::Start() { InitButton(); }

void MoneyButton::OnDestroy() { walletLink_.Unbind(*this); }

void MoneyButton::InitButton() { walletLink_.Bind(*this); }

void MoneyButton::OnMoneyChanged(int money) {
  // After the purchase the balance no longer decides: without this return, a rich wallet would
  // enable again the button that MoneyButton3 has greyed.
  if (m_IsActiv() != 0) return;
  // With a price of 100, a balance of 100 enables the button and 99 disables it.
  if (Button* button = btn.get()) button->SetInteractable(money >= moneyAmount);
}

void MoneyButton::OnBtnClick() {
  if (m_IsActiv() != 0) {
    log::Info("ЖМАК за {}!", moneyAmount);
    return;
  }
  // The flag and the payment are one step of the store: a crash keeps both or neither.
  KeyValueStore::Transaction purchase(KeyValueStore::Instance());
  SetM_IsActiv(1);
  const bool paid = [&] {
    MoneySystem* wallet = MoneySystem::Instance();
    if (!wallet || wallet->CurrentMoney() < moneyAmount) return false;
    wallet->SpendMoney(moneyAmount);
    return true;
  }();
  if (!purchase.Commit()) return;
  if (paid) trace::Emit("purchase", {{"price", moneyAmount}, {"kind", std::string("once")}});
  log::Info("Купленно за {}!", moneyAmount);
}

}  // namespace tb
