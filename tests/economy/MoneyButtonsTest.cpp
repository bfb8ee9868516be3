/*
 * Presses the reward and purchase buttons and checks the wallet balance, the label, whether the
 * button can still be pressed and what is stored. Reward buttons pay according to their type, and
 * only the one-use-in-game type remembers a claim across restarts. One-time purchase buttons store
 * a flag under a key made from their price, while the repeated purchase stores none. The purchase
 * buttons follow the balance through the wallet's change event, so a wallet must exist before they
 * start.
 */
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "economy/MoneyButton.h"
#include "economy/MoneyButton1.h"
#include "economy/MoneyButton3.h"
#include "economy/MoneyRewardButton.h"

namespace tb::test {
namespace {

class RewardButtons : public EconomyFixture {
 protected:
  MoneySystem* wallet = nullptr;
  Text* label = nullptr;
  RewardButtons() { wallet = MakeWallet(); }

  // A button object with its label child; the reward component is added with setup.
  MoneyRewardButton* MakeButton(RewardButtonType type, bool changeText = false) {
    // The batch delays Awake until the fields and the label text are set. The component later
    // restores the text the label had at that point, so it must be there first. Each call also
    // points label at the newest button's text.
    world().BeginBatch();
    GameObject* go = Make("Reward");
    go->AddComponent<Button>();
    label = Make("Label", go)->AddComponent<Text>();
    label->SetText("Бесплатно");
    auto* b = go->AddComponent<MoneyRewardButton>();
    b->buttonID = "#ID_0001";
    b->buttonType = type;
    b->changeText = changeText;
    b->moneyRewardAmount = 100;
    b->buttonText = label;
    world().EndBatch();
    Step();
    return b;
  }
  void Press(MoneyRewardButton* b) { b->GetComponent<Button>()->Press(); }
};

TEST_F(RewardButtons, EachTypePaysAsOftenAsItShould) {
  struct Case {
    RewardButtonType type;
    int afterThreePresses;
  } cases[] = {{RewardButtonType::None, 0},
               {RewardButtonType::SingleUse, 100},
               {RewardButtonType::MultipleUse, 300},
               {RewardButtonType::OneUseInGame, 100}};
  for (const Case& c : cases) {
    wallet->currentMoney = 0;
    // All these buttons share one ID, so a claim stored by one case would block a later one.
    store().DeleteAll();
    MoneyRewardButton* b = MakeButton(c.type);
    for (int i = 0; i < 3; ++i) Press(b);
    EXPECT_EQ(wallet->CurrentMoney(), c.afterThreePresses) << int(c.type);
    // A button that pays once says so and rests; the others show their texts again.
    const bool once = c.type == RewardButtonType::SingleUse || c.type == RewardButtonType::OneUseInGame;
    // No time passes after the presses, so the multiple-use button still shows its reward message;
    // its own text comes back only after the restore time.
    EXPECT_EQ(label->text(), once ? "Collected" : c.type == RewardButtonType::None ? "Бесплатно" : "Награда получена!");
    EXPECT_EQ(b->GetComponent<Button>()->interactable(), !once);
    Destroy(b->gameObject());
    Step();
  }
}

TEST_F(RewardButtons, SingleUsePaysAgainAfterBeingDisabledAndEnabled) {
  MoneyRewardButton* b = MakeButton(RewardButtonType::SingleUse);
  Press(b);
  Press(b);
  b->SetEnabled(false);
  b->SetEnabled(true);
  EXPECT_EQ(label->text(), "Бесплатно") << "the label comes back with the button";
  EXPECT_TRUE(b->GetComponent<Button>()->interactable());
  Press(b);
  // Three presses pay twice: the second is refused, and enabling the button again allows the
  // third. The claim lives only in the component, so no state key is written.
  EXPECT_EQ(wallet->CurrentMoney(), 200);
  EXPECT_FALSE(store().HasKey("#ID_0001_state"));
}

TEST_F(RewardButtons, OneUseInGameStaysClaimedAcrossARestart) {
  MoneyRewardButton* b = MakeButton(RewardButtonType::OneUseInGame);
  // The default is also 1, so this accepts both a missing key and a stored 1, the unclaimed state.
  // A claim stores -1.
  EXPECT_EQ(store().GetInt("#ID_0001_state", 1), 1);
  Press(b);
  EXPECT_EQ(wallet->CurrentMoney(), 100);
  EXPECT_EQ(store().GetInt("#ID_0001_state"), -1);

  Restart();
  // The restart removed the old world, so wallet and b must be replaced before use. The new wallet
  // starts at 0, so any payment by a claimed button would show.
  wallet = MakeWallet();
  b = MakeButton(RewardButtonType::OneUseInGame);
  EXPECT_EQ(label->text(), "Collected") << "a claimed button says so after a restart";
  EXPECT_FALSE(b->GetComponent<Button>()->interactable());
  Press(b);
  EXPECT_EQ(wallet->CurrentMoney(), 0);
  EXPECT_EQ(store().GetInt("#ID_0001_state"), -1);
  EXPECT_FALSE(b->_canGetReward);
}

TEST_F(RewardButtons, WithChangeTextTheLabelShowsTheAmountWhenEnabled) {
  MoneyRewardButton* b = MakeButton(RewardButtonType::OneUseInGame, true);
  EXPECT_EQ(label->text(), "100");
  Press(b);
  Restart();
  wallet = MakeWallet();
  MakeButton(RewardButtonType::OneUseInGame, true);
  // Once claimed, "Collected" takes the place of the amount, even with changeText on.
  EXPECT_EQ(label->text(), "Collected");
}

TEST_F(RewardButtons, MultipleUseRestoresTheLabelRestoreTimeAfterTheLastPress) {
  MoneyRewardButton* b = MakeButton(RewardButtonType::MultipleUse);
  // The time is read when the button is pressed, so setting it after the button has started still
  // works.
  b->restoreTime = 1;
  Press(b);
  StepSeconds(0.5f);
  Press(b);
  StepSeconds(0.9f);  // 1.4 s after the first press: its wait was cut off
  EXPECT_EQ(label->text(), "Награда получена!");
  // Now 1.55 s after the first press and 1.05 s after the second, just past the one second counted
  // from the latter.
  StepSeconds(0.15f);
  EXPECT_EQ(label->text(), "Бесплатно");
  EXPECT_EQ(wallet->CurrentMoney(), 200);
}

class PurchaseButtons : public EconomyFixture {
 protected:
  MoneySystem* wallet = nullptr;
  PurchaseButtons() { wallet = MakeWallet(150); }

  // T needs a moneyAmount field, which is set before Awake because the batch is still open.
  // Callers must step once afterwards, so that the button can start and read the balance.
  template <class T> T* MakeBuy(const std::string& name, int price) {
    world().BeginBatch();
    GameObject* go = Make(name);
    go->AddComponent<Button>();
    Make("Label", go)->AddComponent<Text>();
    auto* b = go->AddComponent<T>();
    b->moneyAmount = price;
    world().EndBatch();
    return b;
  }
  static bool Pressable(Component* c) { return c->GetComponent<Button>()->interactable(); }
  static std::string Label(Component* c) { return c->GetComponentInChildren<Text>()->text(); }
};

TEST_F(PurchaseButtons, AOneTimePurchaseIsPressableWhileAffordableAndStoredForEver) {
  auto* cheap = MakeBuy<MoneyButton>("Cheap", 100);
  auto* dear = MakeBuy<MoneyButton>("Dear", 200);
  Step();
  // With 150 in the wallet, 100 is affordable and 200 is not.
  EXPECT_TRUE(Pressable(cheap));
  EXPECT_FALSE(Pressable(dear));
  log::Capture log;
  cheap->GetComponent<Button>()->Press();
  EXPECT_EQ(wallet->CurrentMoney(), 50);
  EXPECT_TRUE(cheap->IsActiv());
  EXPECT_EQ(store().GetInt("IS_ACTIVATE_BUTTON100"), 1);
  EXPECT_TRUE(log.Contains("Купленно за 100!"));
  // The flag is set by now, so this press only logs its own message and takes no money.
  cheap->GetComponent<Button>()->Press();
  EXPECT_TRUE(log.Contains("ЖМАК за 100!"));
  EXPECT_EQ(wallet->CurrentMoney(), 50);
  wallet->AddMoney(150);
  // 50 + 150 is exactly the price of 200, so a balance equal to the price is enough. The button
  // updates at once, without a step.
  EXPECT_TRUE(Pressable(dear));
}

TEST_F(PurchaseButtons, ButtonsOfTheSamePriceShareOneFlag) {
  auto* a = MakeBuy<MoneyButton3>("A", 100);
  auto* b = MakeBuy<MoneyButton3>("B", 100);
  auto* other = MakeBuy<MoneyButton3>("C", 120);
  Step();
  EXPECT_EQ(Label(a), "100");
  a->GetComponent<Button>()->Press();
  EXPECT_EQ(Label(a), "Куплено");
  // b was never pressed: it shares the key ending in 100 with a, and its label and state change in
  // the same press. The button priced 120 has its own key.
  EXPECT_TRUE(b->IsActiv());
  EXPECT_EQ(Label(b), "Куплено");
  EXPECT_FALSE(a->GetComponent<Button>()->interactable()) << "a bought button rests";
  EXPECT_FALSE(b->GetComponent<Button>()->interactable());
  EXPECT_FALSE(other->IsActiv());
  log::Capture log;
  // A resting button is not pressable, so the handler is called directly to show that it takes no
  // second payment.
  b->OnBtnClick();
  EXPECT_TRUE(log.Contains("ЖМАК за 100!"));
  EXPECT_EQ(wallet->CurrentMoney(), 50);

  Restart();
  // With a balance of 0 the new button still reads as bought, so the label comes from the stored
  // flag and not from the money.
  wallet = MakeWallet(0);
  auto* again = MakeBuy<MoneyButton3>("B", 100);
  Step();
  EXPECT_EQ(Label(again), "Куплено");
}

TEST_F(PurchaseButtons, TheFlagIsStoredEvenWhenTheBalanceFallsShort) {
  auto* b = MakeBuy<MoneyButton>("Buy", 100);
  Step();
  wallet->SpendMoney(100);  // 50 left; the button is greyed, but a direct call still runs
  b->OnBtnClick();
  EXPECT_TRUE(b->IsActiv());
  EXPECT_EQ(wallet->CurrentMoney(), 50);
}

TEST_F(PurchaseButtons, ARepeatedPurchaseTakesThePriceOnEveryPressWhileAffordable) {
  auto* b = MakeBuy<MoneyButton1>("Ammo", 60);
  Step();
  b->GetComponent<Button>()->Press();
  b->GetComponent<Button>()->Press();
  // 150 - 60 - 60 leaves 30, less than the price, so the button goes grey and the direct call
  // below takes nothing.
  EXPECT_EQ(wallet->CurrentMoney(), 30);
  EXPECT_FALSE(Pressable(b));
  b->OnBtnClick();
  EXPECT_EQ(wallet->CurrentMoney(), 30);
  EXPECT_EQ(wallet->MoneyChanged.size(), 1u);  // subscribed once though initialised thrice
  EXPECT_EQ(b->GetComponent<Button>()->onClick.listenerCount(), 1u);
  EXPECT_FALSE(store().HasKey("IS_ACTIVATE_BUTTON60"));
}

TEST_F(PurchaseButtons, WithoutAWalletTheButtonsStayDetached) {
  Destroy(wallet->gameObject());
  // The wallet must be gone before the button starts; the step completes its removal.
  Step();
  auto* b = MakeBuy<MoneyButton>("Buy", 10);
  Step();
  EXPECT_FALSE(b->haveListner);
  EXPECT_EQ(b->GetComponent<Button>()->onClick.listenerCount(), 0u);
}

TEST_F(PurchaseButtons, ARemovedButtonHearsNoMoreBalanceChanges) {
  auto* b = MakeBuy<MoneyButton1>("Ammo", 60);
  Step();
  Destroy(b->gameObject());
  Step();
  wallet->AddMoney(10);
  // A subscription left behind would make the wallet call into a destroyed button at the next
  // balance change.
  EXPECT_EQ(wallet->MoneyChanged.size(), 0u);
}

}  // namespace
}  // namespace tb::test
