/*
 * Writes the battle's coin gain once, when the result canvas is enabled. Start stores the balance
 * that Update later subtracts.
 */
#include "economy/BattleEarnings.h"

#include <algorithm>

#include "economy/EconomyText.h"
#include "economy/MoneySystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace tb {

TB_DEFINE_COMPONENT(BattleEarnings)

void BattleEarnings::Start() {
  if (MoneySystem* wallet = MoneySystem::Instance()) startBalance = wallet->CurrentMoney();
}

void BattleEarnings::Update() {
  if (shown) return;
  const Canvas* canvas = GetComponentInParent<Canvas>();
  if (canvas && !canvas->rootCanvas()->enabled()) return;
  Text* label = GetComponent<Text>();
  MoneySystem* wallet = MoneySystem::Instance();
  if (!label || !wallet) return;
  // Set only after label and wallet are found, so until then Update tries again next frame.
  shown = true;
  // A balance going from 500 to 620 gives 120; one that fell to 450 gives 0.
  label->SetText(EconomyText("result.coins", "Coins earned: {0}", std::max(0, wallet->CurrentMoney() - startBalance)));
}

}  // namespace tb
