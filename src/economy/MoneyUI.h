#pragma once
// Shows the wallet's balance as a plain decimal number. When it starts it becomes the wallet's
// display, so the display of a newly loaded scene takes over from the previous scene's.
#include "platform/object/Component.h"
#include "platform/ui/Text.h"

namespace tb {

class MoneyUI : public Component {
  TB_COMPONENT(MoneyUI, Component)
 public:
  // Per-scene value: the label that shows the balance.
  Ref<Text> MoneyText;

  void Start() override;
  // Writes value in decimal (optional minus sign, no grouping) into MoneyText.
  void SetMoney(int value);
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace tb
