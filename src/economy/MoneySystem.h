#pragma once
// The wallet: the one application-wide balance of coins. The first MoneySystem created keeps the
// role for the rest of the run and survives scene loading; copies in later scenes remove their
// whole object when they are created. Every earner pays through AddMoney, every buyer through
// SpendMoney; each change stores the balance (with useSave) and raises MoneyChanged.
#include "economy/ListenerList.h"
#include "platform/object/Component.h"

namespace tb {

class MoneyUI;

class MoneySystem : public Component {
  TB_COMPONENT(MoneySystem, Component)
 public:
  // Persistent key of the balance.
  static constexpr const char* kPlayerMoneyKey = "playerMoney";

  // Per-scene values (ignored on a copy that loses to an existing wallet).
  Ref<MoneyUI> moneyUIManager;  // the display; may be empty
  bool useSave = false;         // load from and save to the key-value store
  float showDelay = 0.1f;       // seconds of game time from Start to the first display
  // Run-time state, application-wide: the balance.
  int currentMoney = 0;

  // Raised with the new balance after every change, synchronously, in subscription order.
  ListenerList<int> MoneyChanged;

  // The wallet, or null when none exists.
  static MoneySystem* Instance();

  int CurrentMoney() const { return currentMoney; }
  // Adds value (any sign, unchecked) and publishes the balance.
  void AddMoney(int value);
  // Takes value when the balance covers it and publishes the balance; otherwise nothing happens.
  void SpendMoney(int value);
  // Stores the balance (useSave), shows it on the display, raises MoneyChanged.
  void DisplayMoney();
  void SetUiManager(MoneyUI* uiManager);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  Routine ShowAfterDelay();
  bool IsTheWallet() const;
};

}  // namespace tb
