/*
 * Checks MoneySystem's balance in worlds built by EconomyFixture: survival across scene loads,
 * storage under the key playerMoney, spending, the delayed first display and the MoneyChanged
 * event. A BalanceProbe subscribes to that event and keeps the reported values in order, so a test
 * can compare what listeners heard with what CurrentMoney returns. The storage tests seed the
 * store before MakeWallet, because a saving wallet takes its balance from there, and use Restart
 * to end one session and begin the next. A wallet pointer is not used again after Restart.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

#include "EconomyFixture.h"
#include "economy/MoneyUI.h"
#include "platform/log/Trace.h"

namespace tb::test {
namespace {

// Records the balances MoneyChanged reports.
class BalanceProbe : public Component {
  TB_COMPONENT(BalanceProbe, Component)
 public:
  std::vector<int> seen;
  void Listen(MoneySystem& wallet) {
    // Passing the probe as the subscription's owner ends delivery when it is destroyed; the
    // captured this would dangle otherwise.
    wallet.MoneyChanged.Subscribe(*this, [this](int money) { seen.push_back(money); });
  }
};
TB_DEFINE_COMPONENT(BalanceProbe)

class Wallet : public EconomyFixture {};

TEST_F(Wallet, TheFirstWalletWinsAndSurvivesSceneLoading) {
  const std::string withWallet = R"({"objects": [
      {"name": "Wallet", "components": [{"type": "MoneySystem", "currentMoney": 5, "showDelay": 0.1}]},
      {"name": "Label", "components": [{"type": "Text"}, {"type": "MoneyUI", "MoneyText": "Label"}]}]})";
  // Both scenes hold the same JSON, so loading Battle brings a second MoneySystem that has to give
  // way to the first.
  UseScenes({{"Menu", withWallet}, {"Battle", withWallet}});
  ASSERT_TRUE(scenes->LoadSceneNow("Menu"));
  Step();
  MoneySystem* first = MoneySystem::Instance();
  ASSERT_NE(first, nullptr);
  first->AddMoney(30);
  EXPECT_EQ(first->gameObject().sceneId(), 0);  // the persistent set

  scenes->LoadScene("Battle");
  Step(2);
  EXPECT_EQ(MoneySystem::Instance(), first);
  EXPECT_EQ(world().FindObjectsOfType<MoneySystem>().size(), 1u);
  // 5 + 30 = 35: the 5 authored in Battle neither replaces nor adds to the balance.
  EXPECT_EQ(first->CurrentMoney(), 35);
  // The new scene's display took over.
  auto* label = GameObject::Find("Label")->GetComponent<Text>();
  EXPECT_EQ(label->text(), "35");
  // AddMoney takes negative amounts below zero, 35 - 40 = -5, where SpendMoney would refuse.
  first->AddMoney(-40);
  EXPECT_EQ(label->text(), "-5");
}

TEST_F(Wallet, WithoutUseSaveTheBalanceStartsAtZeroAndNothingIsStored) {
  store().SetInt("playerMoney", 700);
  MoneySystem* wallet = MakeWallet();
  Step();
  EXPECT_EQ(wallet->CurrentMoney(), 0);
  wallet->AddMoney(25);
  log::Capture log;
  Restart();
  EXPECT_EQ(store().GetInt("playerMoney"), 700);
  EXPECT_FALSE(log.Contains("Saved"));

  // With the key gone, a write of any value would show as the key existing.
  store().DeleteKey("playerMoney");
  wallet = MakeWallet();
  wallet->AddMoney(25);
  Restart();
  EXPECT_FALSE(store().HasKey("playerMoney"));
}

TEST_F(Wallet, WithUseSaveTheBalanceIsLoadedStoredOnEveryChangeAndSavedAtQuit) {
  store().SetInt("playerMoney", 120);
  // The stored 120 wins over the starting balance of 0 passed here.
  MoneySystem* wallet = MakeWallet(0, true);
  EXPECT_EQ(wallet->CurrentMoney(), 120);
  wallet->AddMoney(30);
  EXPECT_EQ(store().GetInt("playerMoney"), 150);
  // Assigning the field bypasses AddMoney and its store write, so only the save at quit can bring
  // 151 to the store.
  wallet->currentMoney = 151;  // a change the store has not seen yet
  log::Capture log;
  Restart();
  EXPECT_TRUE(log.Contains("Saved"));
  EXPECT_EQ(store().GetInt("playerMoney"), 151);
  EXPECT_EQ(MakeWallet(0, true)->CurrentMoney(), 151);
}

// A stored balance no session writes is warned about, naming the key, and replaced by a sane
// one that is then stored; never read as 0 in silence.
TEST_F(Wallet, AHostileStoredBalanceIsWarnedAboutAndReplacedBySaneValue) {
  struct Case {
    const char* sql;
    int balance;
    const char* warned;
  };
  // Text that is a number is converted, a value beyond an int's range stops at its maximum, and a
  // real number becomes 0 instead of being rounded.
  const Case cases[] = {
      {"'1500'", 1500, "the text \"1500\""},
      {"'rich'", 0, "the text \"rich\""},
      {"-250", 0, "holds -250"},
      {"8589934592", std::numeric_limits<int>::max(), "holds 8589934592"},
      {"12.5", 0, "the real number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Restart();
    // The row has to exist first: an UPDATE that matches no row still returns SQLITE_OK and would
    // change nothing.
    store().SetInt("playerMoney", 0);
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &db), SQLITE_OK);
      const std::string sql = std::string("UPDATE prefs SET value = ") + c.sql + " WHERE key = 'playerMoney'";
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    log::Capture log;
    MoneySystem* wallet = MakeWallet(0, true);
    EXPECT_EQ(wallet->CurrentMoney(), c.balance);
    EXPECT_TRUE(log.Contains("'playerMoney'"));
    EXPECT_TRUE(log.Contains(c.warned));
    EXPECT_TRUE(log.Contains(std::to_string(c.balance) + " is used instead"));
    wallet->DisplayMoney();
    // The default of -1 tells a missing value from a stored balance of 0.
    EXPECT_EQ(store().GetInt("playerMoney", -1), c.balance);
  }
}

TEST_F(Wallet, SpendingTakesExactlyTheBalanceButNeverMore) {
  struct Case {
    int balance, spend, after;
    bool reported;
  } cases[] = {{100, 100, 0, true}, {100, 101, 100, false}, {100, 40, 60, true}, {0, 0, 0, true}};
  // A refused spend (101 of 100) leaves the balance and sends no event, while spending 0 of 0
  // succeeds and is reported.
  for (const Case& c : cases) {
    MoneySystem* wallet = MakeWallet(c.balance);
    auto* probe = MakeWith<BalanceProbe>("Probe");
    probe->Listen(*wallet);
    wallet->SpendMoney(c.spend);
    EXPECT_EQ(wallet->CurrentMoney(), c.after) << c.balance << " - " << c.spend;
    EXPECT_EQ(probe->seen.size(), c.reported ? 1u : 0u);
    // The old wallet must be gone before the next round, since the first living wallet wins.
    Destroy(wallet->gameObject());
    Destroy(probe->gameObject());
    Step();
  }
}

TEST_F(Wallet, TheFirstDisplayFollowsAfterShowDelayOfGameTime) {
  MoneySystem* wallet = Spawn<MoneySystem>("Wallet", [](MoneySystem& w) {
    w.currentMoney = 9;
    w.showDelay = 0.5f;
  });
  auto* probe = MakeWith<BalanceProbe>("Probe");
  probe->Listen(*wallet);
  // 0.45 s is short of the 0.5 s delay; the next 0.1 s passes it.
  StepSeconds(0.45f);
  EXPECT_TRUE(probe->seen.empty());
  StepSeconds(0.1f);
  EXPECT_EQ(probe->seen, std::vector<int>{9});
}

TEST_F(Wallet, ADestroyedListenerHearsNothingMore) {
  MoneySystem* wallet = MakeWallet();
  auto* kept = MakeWith<BalanceProbe>("Kept");
  auto* gone = MakeWith<BalanceProbe>("Gone");
  kept->Listen(*wallet);
  gone->Listen(*wallet);
  wallet->AddMoney(1);
  Ref<BalanceProbe> goneRef = gone;
  Destroy(gone->gameObject());
  wallet->AddMoney(1);  // marked, not yet removed: already silent
  Step();
  EXPECT_FALSE(goneRef);
  wallet->AddMoney(1);
  EXPECT_EQ(kept->seen, (std::vector<int>{1, 2, 3}));
  // The dead subscription is removed from the event, not just skipped.
  EXPECT_EQ(wallet->MoneyChanged.size(), 1u);
}

TEST_F(Wallet, ChangesAreTracedAndTheBalanceStopsAtTheEndsOfItsRange) {
  std::vector<std::pair<int, int>> events;
  trace::SetListener([&](std::string_view event, const std::vector<trace::Field>& fields) {
    if (event != "money") return;
    events.emplace_back(std::get<int>(fields[0].second), std::get<int>(fields[1].second));
  });
  // Adding 5 to max - 1 stops at max, yet the traced amount is the requested 5, not the 1 that
  // fitted.
  MoneySystem* wallet = MakeWallet(std::numeric_limits<int>::max() - 1);
  wallet->AddMoney(5);
  EXPECT_EQ(wallet->CurrentMoney(), std::numeric_limits<int>::max());
  wallet->SpendMoney(7);
  // The listener refers to the local events vector, so it is taken off before that goes out of
  // scope.
  trace::SetListener({});
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{5, std::numeric_limits<int>::max()},
                                                      {-7, std::numeric_limits<int>::max() - 7}}));
}

}  // namespace
}  // namespace tb::test
