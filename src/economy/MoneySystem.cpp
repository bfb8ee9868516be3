#include "economy/MoneySystem.h"

#include <algorithm>
#include <limits>

#include "economy/MoneyUI.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/object/World.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {
namespace {
// The wallet of the run; a weak reference, so it reads as absent once the wallet is removed.
Ref<MoneySystem> gWallet;

// Balances stop at the ends of the 32-bit range instead of wrapping round.
int SaturatingAdd(int a, long long b) {
  // The sum is formed in 64 bits, where the operands passed here cannot overflow, and only then
  // cut to int: 2147483647 + 1 stays 2147483647.
  const long long sum = (long long)a + b;
  return int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

TB_DEFINE_COMPONENT(MoneySystem, .messages = {TB_MESSAGE(MoneySystem, AddMoney), TB_MESSAGE(MoneySystem, SpendMoney),
                                              TB_MESSAGE(MoneySystem, DisplayMoney)})

MoneySystem* MoneySystem::Instance() { return gWallet.get(); }

bool MoneySystem::IsTheWallet() const { return gWallet.get() == this; }

void MoneySystem::VisitFields(FieldVisitor& v) {
  v.Field("moneyUIManager", moneyUIManager);
  v.Field("useSave", useSave);
  v.Field("showDelay", showDelay);
  v.Field("currentMoney", currentMoney);
}

void MoneySystem::Awake() {
  if (MoneySystem* first = Instance(); first && first != this) {
    // The first wallet wins: this copy and its whole object go.
    Destroy(gameObject());
    return;
  }
  gWallet = this;
  World::Current().DontDestroyOnLoad(gameObject());
  // A balance is never below 0; a damaged or edited value is warned about and replaced.
  if (useSave)
    currentMoney = KeyValueStore::Instance().GetIntInRange(kPlayerMoneyKey, 0, 0, std::numeric_limits<int>::max());
}

void MoneySystem::Start() {
  if (!IsTheWallet()) return;
  StartRoutine(ShowAfterDelay());
}

Routine MoneySystem::ShowAfterDelay() {
  co_await WaitForSeconds(showDelay);
  // The first display also raises MoneyChanged, so listeners are called here although the balance
  // has not changed.
  DisplayMoney();
}

void MoneySystem::OnDestroy() {
  if (IsTheWallet()) gWallet.Reset();
}

void MoneySystem::OnApplicationQuit() {
  if (!IsTheWallet() || !useSave) return;
  KeyValueStore::Instance().SetInt(kPlayerMoneyKey, currentMoney);
  log::Info("Saved");
}

void MoneySystem::AddMoney(int value) {
  currentMoney = SaturatingAdd(currentMoney, value);
  trace::Emit("money", {{"change", value}, {"balance", currentMoney}});
  DisplayMoney();
}

void MoneySystem::SpendMoney(int value) {
  // A balance equal to value is enough and ends at 0. A refusal gives the caller no signal; a
  // buyer that must know compares CurrentMoney itself.
  if (currentMoney < value) return;
  currentMoney = SaturatingAdd(currentMoney, -(long long)value);
  trace::Emit("money", {{"change", -value}, {"balance", currentMoney}});
  DisplayMoney();
}

void MoneySystem::DisplayMoney() {
  // Stored before the display and the listeners run, so a listener that reads the store finds the
  // new balance.
  if (useSave) KeyValueStore::Instance().SetInt(kPlayerMoneyKey, currentMoney);
  if (MoneyUI* ui = moneyUIManager.get()) ui->SetMoney(currentMoney);
  MoneyChanged.Raise(currentMoney);
}

void MoneySystem::SetUiManager(MoneyUI* uiManager) {
  // Publishing at once fills the new display without waiting for the next change; the MoneyChanged
  // listeners are notified as well.
  moneyUIManager = uiManager;
  DisplayMoney();
}

}  // namespace tb
