/*
 * Runs the advert components against a simulated ad network in a world that advances only when a
 * test steps it, so loading, showing and paying happen at known times. A test installs the network
 * with its delays and amounts, makes a component, requests an advert and steps until the network's
 * card is visible. It then judges the result by the wallet balance, the traced reward events, the
 * log and the network's request and fill counts. Interstitials also depend on AdPacing, so those
 * tests mark a natural break before the component starts.
 */
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "economy/AdvertismentInterstitial1.h"
#include "economy/AdvertismentReward.h"
#include "platform/ads/AdPacing.h"
#include "platform/ads/AdSystem.h"
#include "platform/log/Trace.h"
#include "platform/ui/Text.h"

namespace tb::test {
namespace {

class Adverts : public EconomyFixture {
 protected:
  TestAdNetwork* network = nullptr;
  MoneySystem* wallet = nullptr;
  std::vector<std::string> tracedRewards;

  // The network goes in before any component is made, because a component that starts without one
  // stays idle. The wallet starts at 10, so a paid reward of 50 reads as 60 and an unpaid one as
  // 10. For a reward event the listener keeps the first field, which must hold a string, or
  // std::get throws.
  void Install(TestAdNetworkSettings s) {
    network = &AdSystem::Install(world(), s);
    wallet = MakeWallet(10);
    trace::SetListener([this](std::string_view event, const std::vector<trace::Field>& fields) {
      if (event == "reward") tracedRewards.push_back(std::get<std::string>(fields[0].second));
    });
  }
  // The listener captures this fixture, so it must be replaced before the fixture is gone, or a
  // later event would write into a dead vector.
  ~Adverts() override { trace::SetListener({}); }

  // Checks the condition before each step and returns the steps taken, 0 if it already holds.
  // Reaching the limit is not a failure here: the caller's next expectations have to notice it.
  template <class F> int StepUntil(F pred, int limit = 2000) {
    int n = 0;
    for (; !pred() && n < limit; ++n) Step();
    return n;
  }
  AdvertismentReward* MakeRewardButton() {
    auto* r = MakeWith<AdvertismentReward>("RewardAdvert");
    Step();
    return r;
  }
};

// The timing brackets the 3 seconds of the advert: at 2.9 s nothing is paid, at 3.1 s the card is
// gone. The further second leaves time for the duplicate report, and 10 + 50 = 60 shows that only
// one counted.
TEST_F(Adverts, ARewardedAdvertWatchedToTheEndPaysItsAmountOnceEvenWhenReportedTwice) {
  Install({.fillDelaySeconds = 0.5f, .rewardAmount = 50, .duplicateRewardRate = 1, .rewardedSeconds = 3});
  AdvertismentReward* r = MakeRewardButton();
  log::Capture log;
  r->RequestRewarded();
  EXPECT_TRUE(log.Contains("Wait. Rewarded is loading..."));
  EXPECT_FALSE(log.Contains("Rewarded was loaded."));
  StepUntil([&] { return network->card().visible; });
  EXPECT_TRUE(log.Contains("Rewarded was loaded."));
  EXPECT_EQ(network->card().format, AdFormat::Rewarded);
  StepSeconds(2.9f);
  EXPECT_EQ(wallet->CurrentMoney(), 10);
  StepSeconds(0.2f);
  EXPECT_FALSE(network->card().visible);
  StepSeconds(1);
  EXPECT_EQ(wallet->CurrentMoney(), 60);
  EXPECT_EQ(tracedRewards, std::vector<std::string>{"advert"});
  // After the payment the advert has no reward subscriber left, so a late report reaches nobody.
  EXPECT_EQ(r->_rewardedAd->rewardedSubscriberCount(), 0);
}

TEST_F(Adverts, ARewardedAdvertClosedEarlyPaysNothing) {
  Install({.fillDelaySeconds = 0, .rewardAmount = 50, .rewardedSeconds = 3});
  AdvertismentReward* r = MakeRewardButton();
  r->RequestRewarded();
  StepUntil([&] { return network->card().visible; });
  StepSeconds(2);
  network->CloseCard();
  StepSeconds(3);
  EXPECT_EQ(wallet->CurrentMoney(), 10);
  EXPECT_TRUE(tracedRewards.empty());
  EXPECT_EQ(r->_rewardedAd->state(), AdState::Closed);
}

TEST_F(Adverts, WithNoNetworkNothingIsShownOrPaidAndTheGameGoesOn) {
  // With a zero interval and a break marked, pacing would allow the interstitial, so the missing
  // network is the only reason that none appears.
  Install({.online = false, .interstitialIntervalSeconds = 0});
  AdPacing::MarkNaturalBreak();
  AdvertismentReward* r = MakeRewardButton();
  auto* i = MakeWith<AdvertismentInterstitial1>("Interstitial");
  log::Capture log;
  r->RequestRewarded();
  Step(5);
  GameObject* notice = GameObject::Find("AdvertNotice/AdvertNotice_Panel/AdvertNotice_Text");
  ASSERT_NE(notice, nullptr) << "the player is told there is no advert";
  EXPECT_EQ(notice->GetComponent<Text>()->text(), "No advert available, try again later");
  // With the 5 steps before, this makes 200 steps of 0.025 s, or 5 seconds, by which time the
  // notice must be gone.
  Step(195);
  EXPECT_EQ(GameObject::Find("AdvertNotice/AdvertNotice_Panel/AdvertNotice_Text"), nullptr) << "the notice goes after its seconds";
  EXPECT_FALSE(network->card().visible);
  EXPECT_EQ(wallet->CurrentMoney(), 10);
  EXPECT_FALSE(log.Contains("Rewarded was loaded."));
  EXPECT_FALSE(log.Contains("Interstitial was loaded."));
  EXPECT_TRUE(log.Contains("no network"));
  // Both wait on, without a timeout, until their components go.
  EXPECT_EQ(r->activeRoutineCount(), 1);
  EXPECT_EQ(i->activeRoutineCount(), 1);
  Destroy(i->gameObject());
  Step();
}

TEST_F(Adverts, WithoutAnSdkTheComponentsDoNothing) {
  // Install is not called, so network stays null here and must not be used.
  wallet = MakeWallet(10);
  log::Capture log;
  AdvertismentReward* r = MakeRewardButton();
  r->RequestRewarded();
  MakeWith<AdvertismentInterstitial1>("Interstitial");
  Step(5);
  EXPECT_EQ(r->_rewardedAd, nullptr);
  EXPECT_TRUE(log.Contains("no advertising SDK"));
}

TEST_F(Adverts, TheInterstitialIsRequestedAtStartAndShownOnceLoaded) {
  Install({.fillDelaySeconds = 0.3f, .interstitialSeconds = 2, .interstitialIntervalSeconds = 0});
  AdPacing::MarkNaturalBreak();
  log::Capture log;
  auto* i = MakeWith<AdvertismentInterstitial1>("Interstitial");
  Step();
  ASSERT_NE(i->interstitial, nullptr);
  EXPECT_TRUE(log.Contains("Wait. Interstitial is loading..."));
  EXPECT_FALSE(network->locationConsent());
  EXPECT_FALSE(network->userConsent());
  const int frames = StepUntil([&] { return network->card().visible; });
  // At 0.025 s a step, 0.3 s is 12 steps; the tolerance accepts 10 to 14.
  EXPECT_NEAR(frames * 0.025f, 0.3f, 0.06f);
  EXPECT_TRUE(log.Contains("Interstitial was loaded."));
  EXPECT_EQ(network->card().format, AdFormat::Interstitial);
  EXPECT_EQ(network->requestCount(), 1);
}

TEST_F(Adverts, ARepeatedRewardedRequestDestroysTheEarlierAdvert) {
  Install({.fillDelaySeconds = 0.5f, .rewardAmount = 50, .rewardedSeconds = 1});
  AdvertismentReward* r = MakeRewardButton();
  r->RequestRewarded();
  StepSeconds(0.2f);
  r->RequestRewarded();  // the first is destroyed before it fills
  EXPECT_EQ(network->requestCount(), 2);
  Step();
  EXPECT_EQ(r->activeRoutineCount(), 1);  // the older wait ended at its next look
  StepUntil([&] { return network->card().visible; });
  // Long enough for the 1 s advert to end and pay, and for the destroyed first request to have
  // filled had it still been alive.
  StepSeconds(2);
  EXPECT_EQ(network->fillCount(), 1);  // only the newer one ever filled
  EXPECT_EQ(wallet->CurrentMoney(), 60);
}

// The pacing of a scene's interstitial: a start without a break, or sooner than the interval after
// the program's start or the last one, shows none; the break is used up by the first start.
TEST_F(Adverts, AScenesInterstitialShowsOnlyAtABreakAndOncePerInterval) {
  Install({.fillDelaySeconds = 0.1f, .interstitialSeconds = 1, .interstitialIntervalSeconds = 10});
  // Each scene start plays about 1.55 s; the times below are since the program's start.
  struct Case {
    float wait;  // real seconds played before the scene starts
    bool atBreak;
    bool shown;
  } cases[] = {
      {0, false, false},  // the program's start
      {1, true, false},   // 2.6 s: a break, within the interval after the start
      {7, false, false},  // 11.1 s: no break
      {0, true, true},    // 12.7 s
      {0, true, false},   // 14.2 s: within the interval after the last one
      {9, true, true},    // 24.8 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "after " << c.wait << " s, break " << c.atBreak);
    StepSeconds(c.wait);
    if (c.atBreak) AdPacing::MarkNaturalBreak();
    // The network counts requests over the whole test, so each case compares with the count before
    // its own start.
    const int requests = network->requestCount();
    auto* i = MakeWith<AdvertismentInterstitial1>("Interstitial");
    Step();
    EXPECT_EQ(network->requestCount() - requests, c.shown ? 1 : 0);
    // A start uses up the break even when the interval refuses the advert. Otherwise the break of
    // the second case would still be pending in the third and let it show one.
    EXPECT_FALSE(AdPacing::breakPending());
    StepSeconds(1.5f);
    Destroy(i->gameObject());
    Step();
  }
}

TEST_F(Adverts, ARepeatedInterstitialRequestDestroysTheEarlierAdvert) {
  Install({.fillDelaySeconds = 0.5f, .interstitialIntervalSeconds = 0});
  AdPacing::MarkNaturalBreak();
  auto* i = MakeWith<AdvertismentInterstitial1>("Interstitial");
  Step();  // its Start requested one
  StepSeconds(0.2f);
  log::Capture log;
  // Start has already used up the break, yet this direct call still makes a request.
  i->RequestInterstitial();
  EXPECT_EQ(network->requestCount(), 2);
  Step();
  EXPECT_EQ(i->activeRoutineCount(), 1);
  StepUntil([&] { return network->card().visible; });
  StepSeconds(1);
  EXPECT_EQ(network->fillCount(), 1);
  // The capture began after the first request, and the extra second gives a leftover wait time to
  // report, so a count of 1 means only the newer wait did.
  int shown = 0;
  for (const auto& line : log.Lines()) shown += line.text == "Interstitial was loaded.";
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace tb::test
