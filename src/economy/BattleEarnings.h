#pragma once
// The coins a battle earned, on its result screen: remembers the wallet's balance when the scene
// starts and, once the Text on this object first shows (its canvas is switched on with the
// result), writes "Coins earned: {0}" (result.coins) with what the balance has grown since.
#include "platform/object/Component.h"

namespace tb {

class BattleEarnings : public Component {
  TB_COMPONENT(BattleEarnings, Component)
 public:
  void Start() override;
  void Update() override;

  // Run-time state.
  int startBalance = 0;
  bool shown = false;
};

}  // namespace tb
