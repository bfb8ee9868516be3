#include "economy/MoneyButton3.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyButton3)

void MoneyButton3::VisitFields(FieldVisitor& v) {
  MoneyButton::VisitFields(v);
  v.Field("TextPrice", TextPrice);
  v.Field("TextAfterBuy", TextAfterBuy);
  v.Field("m_ButtonText", m_ButtonText);
}

void MoneyButton3::UpdateLabel() {
  if (Text* label = m_ButtonText.get()) label->SetText(IsActiv() ? TextAfterBuy : TextPrice);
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
  MoneyButton::OnBtnClick();
  UpdateLabel();
}

}  // namespace tb
