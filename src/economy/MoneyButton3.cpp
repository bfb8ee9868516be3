/*
 * Adds a label to the one-time purchase of MoneyButton. The overrides pair the base behaviour with
 * UpdateLabel, which chooses the words from the stored flag and keeps no copy of it.
 */
#include "economy/MoneyButton3.h"

#include "economy/EconomyText.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyButton3, .messages = {TB_MESSAGE(MoneyButton3, Localize)})

void MoneyButton3::VisitFields(FieldVisitor& v) {
  MoneyButton::VisitFields(v);
  v.Field("TextPrice", TextPrice);
  v.Field("TextAfterBuy", TextAfterBuy);
  v.Field("TextPriceKey", TextPriceKey);
  v.Field("TextAfterBuyKey", TextAfterBuyKey);
  v.Field("m_ButtonText", m_ButtonText);
}

void MoneyButton3::Localize() { UpdateLabel(); }

void MoneyButton3::UpdateLabel() {
  if (Text* label = m_ButtonText.get()) {
    const std::string& key = IsActiv() ? TextAfterBuyKey : TextPriceKey;
    const std::string& text = IsActiv() ? TextAfterBuy : TextPrice;
    // Without a key the text is shown as written, so a "{0}" in it is not replaced; with a key,
    // moneyAmount is passed along.
    label->SetText(key.empty() ? text : EconomyText(key, text, moneyAmount));
  }
  // Once bought the button rests, greyed: there is nothing more to buy here.
  if (Button* button = btn.get(); button && IsActiv()) button->SetInteractable(false);
}

void MoneyButton3::InitButton() {
  if (!m_ButtonText) m_ButtonText = GetComponentInChildren<Text>(true);
  UpdateLabel();
  MoneyButton::InitButton();
}

void MoneyButton3::OnMoneyChanged(int money) {
  UpdateLabel();
  MoneyButton::OnMoneyChanged(money);
}

void MoneyButton3::OnBtnClick() {
  // The base call comes first because UpdateLabel reads the flag this call stores.
  MoneyButton::OnBtnClick();
  UpdateLabel();
}

}  // namespace tb
