#pragma once
// A one-time purchase button (as MoneyButton) with a label that reads TextPrice before the
// purchase and TextAfterBuy after it, when the button also goes inactive.
#include <string>

#include "economy/MoneyButton.h"
#include "platform/ui/Text.h"

namespace tb {

class MoneyButton3 : public MoneyButton {
  TB_COMPONENT(MoneyButton3, MoneyButton)
 public:
  // Per-scene values.
  std::string TextPrice = "100";
  std::string TextAfterBuy = "Куплено";
  // Optional keys of the language table for the two labels (the texts above stay the fallback);
  // "{0}" in a translation stands for moneyAmount.
  std::string TextPriceKey;
  std::string TextAfterBuyKey;
  // The label: the first text among the button's children when the scene leaves it empty.
  Ref<Text> m_ButtonText;

  void VisitFields(FieldVisitor& v) override;
  void InitButton() override;
  // Also relabels: a purchase by another button of the same price shows here at once.
  void OnMoneyChanged(int money) override;
  void OnBtnClick() override;
  // Writes the label again in the language chosen now (message "Localize").
  void Localize();

 private:
  void UpdateLabel();
};

}  // namespace tb
