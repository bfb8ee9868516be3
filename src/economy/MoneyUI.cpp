/*
 * Registers as the wallet's display on start, and the wallet answers at once with the balance
 * through SetMoney; without a wallet the label keeps its text.
 */
#include "economy/MoneyUI.h"

#include <string>

#include "economy/MoneySystem.h"

namespace tb {

TB_DEFINE_COMPONENT(MoneyUI, .messages = {TB_MESSAGE(MoneyUI, SetMoney)})

void MoneyUI::VisitFields(FieldVisitor& v) { v.Field("MoneyText", MoneyText); }

void MoneyUI::Start() {
  if (MoneySystem* wallet = MoneySystem::Instance()) wallet->SetUiManager(this);
}

void MoneyUI::SetMoney(int value) {
  if (Text* text = MoneyText.get()) text->SetText(std::to_string(value));
}

}  // namespace tb
