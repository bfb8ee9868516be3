/*
 * Runs a simulated advert network in a test world and checks what a game would see of it. A test
 * installs settings through AdSystem, then takes an advert through load, show and close, stepping
 * frames in between because fills and rewards arrive as frames pass. The fixtures share one
 * network pointer, which holds for the world it was installed in, so after world_ is replaced
 * Install must come before any use of it. The task queue between threads and the loader of the
 * JSON settings are tested without a world.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <thread>

#include "platform/ads/AdSystem.h"
#include "platform/ads/MainThreadQueue.h"
#include "platform/ads/TestAdNetwork.h"
#include "platform/storage/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/input/Screen.h"
#include "support/TempDir.h"
#include "support/WorldFixture.h"

namespace tb::test {
namespace {

TEST(MainThreadQueue, TasksPostedFromAnotherThreadRunOnlyInDrainInPostingOrder) {
  MainThreadQueue queue;
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  std::thread producer([&] {
    for (int i = 0; i < 3; ++i) queue.Post([&, i] { ran.push_back(i); threads.push_back(std::this_thread::get_id()); });
  });
  // Once the producer is joined all three posts are in, so pending can be checked exactly, and
  // anything already in ran would mean that Post had run a task itself.
  producer.join();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(queue.pending(), 3u);
  EXPECT_EQ(queue.Drain(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST(MainThreadQueue, ATaskPostedWhileDrainingWaitsForTheNextDrain) {
  MainThreadQueue queue;
  int inner = 0;
  // The outer task posts from inside Drain, so Post must be usable while a task runs, and the new
  // task must not lengthen the drain under way.
  queue.Post([&] { queue.Post([&] { ++inner; }); });
  queue.Drain();
  EXPECT_EQ(inner, 0);
  queue.Drain();
  EXPECT_EQ(inner, 1);
}

class Network : public WorldFixture {
 protected:
  TestAdNetwork* network = nullptr;
  void Install(TestAdNetworkSettings s) { network = &AdSystem::Install(world(), s); }
  // Frames until pred holds, at most limit; returns the frames stepped.
  template <class F> int StepUntil(F pred, int limit = 1000) {
    int n = 0;
    while (!pred() && n < limit) {
      Step();
      ++n;
    }
    return n;
  }
};

TEST_F(Network, FillsAfterTheDelayOfTheRealClockAndIsCurrentWhileInstalled) {
  Install({.fillDelaySeconds = 0.5f});
  EXPECT_EQ(AdSdk::Current(), network);
  auto ad = network->CreateInterstitial("unit-i");
  ad->Load(AdRequest::Default());
  EXPECT_EQ(ad->state(), AdState::Loading);
  Time::SetTimeScale(0);  // the delay runs on real time, also while paused
  // 0.45 s and then 0.1 s put one check on each side of the 0.5 s delay, far enough from it that
  // rounding to whole frames does not decide the result.
  StepSeconds(0.45f);
  EXPECT_FALSE(ad->IsLoaded());
  StepSeconds(0.1f);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(network->fillCount(), 1);
  world_.reset();
  EXPECT_EQ(AdSdk::Current(), nullptr);
}

// The main thread meets the network thread only on frames where a report falls due: idle frames
// and frames of a pending fill do not wait for it.
TEST_F(Network, WaitsForTheNetworkThreadOnlyOnFramesWhereAReportFallsDue) {
  Install({.fillDelaySeconds = 0.5f});
  Step(40);
  EXPECT_EQ(network->syncCount(), 0);
  auto ad = network->CreateInterstitial("unit-i");
  ad->Load(AdRequest::Default());
  StepSeconds(0.45f);
  EXPECT_EQ(network->syncCount(), 0);
  EXPECT_FALSE(ad->IsLoaded());
  StepSeconds(0.1f);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(network->syncCount(), 1);
  Step(40);
  EXPECT_EQ(network->syncCount(), 1);
}

TEST_F(Network, FailedRequestsNeverLoadAndSayWhy) {
  struct Case {
    TestAdNetworkSettings settings;
    const char* why;
  } cases[] = {{{.online = false}, "no network"}, {{.fillDelaySeconds = 0, .noFillRate = 1}, "no fill"}};
  for (const Case& c : cases) {
    // Each case needs its own network, so the old world is torn down before the new one is built.
    world_.reset();
    world_ = std::make_unique<World>();
    Install(c.settings);
    log::Capture log;
    auto ad = network->CreateRewarded("unit-r");
    ad->Load(AdRequest::Default());
    Step(3);
    EXPECT_EQ(ad->state(), AdState::Failed) << c.why;
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_TRUE(log.Contains(c.why));
    ad->Show();
    EXPECT_FALSE(network->card().visible);
    world_.reset();
  }
}

class Rewarded : public Network {
 protected:
  std::unique_ptr<RewardedAd> ad;
  std::vector<int> amounts;
  std::vector<std::thread::id> threads;
  // Brings the advert to the screen: installs, subscribes, loads, steps the one frame a zero-delay
  // fill needs, and shows. Delay, reward and length are overwritten whatever the caller passes;
  // other settings, such as duplicateRewardRate, are kept.
  void Prepare(TestAdNetworkSettings s) {
    s.fillDelaySeconds = 0;
    s.rewardAmount = 50;
    s.rewardedSeconds = 2;
    Install(s);
    ad = network->CreateRewarded("unit-r");
    ad->SubscribeRewarded([this](RewardedAd& sender, const AdReward& r) {
      EXPECT_EQ(&sender, ad.get());
      amounts.push_back(r.amount);
      threads.push_back(std::this_thread::get_id());
    });
    ad->Load(AdRequest::Default());
    Step();
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    ASSERT_TRUE(network->card().visible);
    EXPECT_EQ(ad->state(), AdState::Showing);
  }
};

TEST_F(Rewarded, WatchedToTheEndGrantsTheConfiguredRewardOnTheMainThread) {
  Prepare({});
  StepSeconds(1.9f);
  EXPECT_TRUE(amounts.empty());
  EXPECT_NEAR(network->card().secondsLeft, 0.1f, 0.03f);
  StepSeconds(0.2f);
  EXPECT_FALSE(network->card().visible);
  EXPECT_EQ(ad->state(), AdState::Closed);
  EXPECT_EQ(amounts, std::vector<int>{50});
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
}

TEST_F(Rewarded, ClosedEarlyGrantsNothing) {
  Prepare({});
  StepSeconds(1.0f);
  // Closed halfway, at 1 s of 2. The 3 s stepped afterwards run past the moment the reward would
  // have fallen due, so a countdown still running behind the closed card would show up in amounts.
  network->CloseCard();
  EXPECT_FALSE(network->card().visible);
  StepSeconds(3);
  EXPECT_TRUE(amounts.empty());
  EXPECT_EQ(ad->state(), AdState::Closed);
}

TEST_F(Rewarded, ADuplicateRewardReachesTheHandlersTwice) {
  // A rate of 1 repeats the report for certain. Nothing below the handlers filters the second one,
  // so a handler that pays out must itself cope with being called twice.
  Prepare({.duplicateRewardRate = 1});
  StepSeconds(2.1f);
  EXPECT_EQ(amounts, (std::vector<int>{50, 50}));
}

TEST_F(Rewarded, AHandlerThatUnsubscribesItselfHearsOneReport) {
  Prepare({.duplicateRewardRate = 1});
  int once = 0;
  int token = 0;
  // The handler reads token by reference, because its value is known only after SubscribeRewarded
  // returns. It removes itself during the first of two reports and must not be called for the
  // second; the one subscriber left is the fixture's own handler from Prepare.
  token = ad->SubscribeRewarded([&](RewardedAd& sender, const AdReward&) {
    ++once;
    sender.UnsubscribeRewarded(token);
  });
  StepSeconds(2.1f);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(ad->rewardedSubscriberCount(), 1);
}

TEST_F(Rewarded, DestroyTakesTheCardOffAndDropsLaterReports) {
  Prepare({});
  ad->Destroy();
  EXPECT_FALSE(network->card().visible);
  EXPECT_EQ(ad->state(), AdState::Destroyed);
  StepSeconds(3);
  EXPECT_TRUE(amounts.empty());
}

TEST_F(Network, DestroyWhileLoadingCancelsTheFill) {
  Install({.fillDelaySeconds = 0.2f});
  auto ad = network->CreateInterstitial("unit-i");
  ad->Load(AdRequest::Default());
  // One frame is shorter than the 0.2 s delay, so the advert is destroyed with its fill still
  // pending, and fillCount must stay at 0.
  Step();
  ad->Destroy();
  StepSeconds(0.5f);
  EXPECT_EQ(ad->state(), AdState::Destroyed);
  EXPECT_EQ(network->fillCount(), 0);
}

TEST_F(Network, ShowBeforeTheFillAndASecondCardAreRefused) {
  Install({.fillDelaySeconds = 0});
  log::Capture log;
  auto a = network->CreateInterstitial("unit-a");
  auto b = network->CreateInterstitial("unit-b");
  a->Show();
  EXPECT_FALSE(network->card().visible);
  EXPECT_TRUE(log.Contains("Show while idle"));
  a->Load(AdRequest::Default());
  b->Load(AdRequest::Default());
  Step();
  a->Show();
  b->Show();
  EXPECT_EQ(network->card().unitId, "unit-a");
  EXPECT_TRUE(log.Contains("another advert is on screen"));
  EXPECT_TRUE(b->IsLoaded());
}

TEST_F(Network, AnInterstitialCardClosesItselfWhenItsCountdownEnds) {
  Install({.fillDelaySeconds = 0, .interstitialSeconds = 1});
  auto ad = network->CreateInterstitial("unit-i");
  ad->Load(AdRequest::Default());
  Step();
  ad->Show();
  StepSeconds(0.9f);
  EXPECT_TRUE(network->card().visible);
  StepSeconds(0.2f);
  EXPECT_FALSE(network->card().visible);
  EXPECT_EQ(ad->state(), AdState::Closed);
}

TEST_F(Network, AdvertsMayOutliveTheNetwork) {
  Install({});
  auto ad = network->CreateRewarded("unit-r");
  ad->Load(AdRequest::Default());
  // Destroys the network while the advert holds an unanswered request. Show and Destroy are then
  // called on an advert whose network is gone, and the state must still reach Destroyed.
  world_.reset();
  ad->Show();
  ad->Destroy();
  EXPECT_EQ(ad->state(), AdState::Destroyed);
}

TEST_F(Rewarded, TheCardCoversTheScreenCountsDownAndItsCloseButtonEndsTheAdvert) {
  Prepare({});
  // network->card() changes at once, but the card object is brought into line with it on a frame,
  // hence this step and the one after the close button.
  Step();
  GameObject* card = world().GetSystem<AdSystem>()->cardObject();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->activeSelf());
  EXPECT_EQ(card->sceneId(), 0);  // kept across scene loads
  EXPECT_EQ(card->GetComponent<Canvas>()->sortingOrder(), AdSystem::kCardSortingOrder);
  Text* countdown = GameObject::Find("AdvertCard/Advert_Countdown")->GetComponent<Text>();
  // A started second counts as a whole one: with a frame gone a little under 2 s is left and the
  // text still says 2, and a second later it says 1, not 0.
  EXPECT_EQ(countdown->text(), "Reward in 2 s");
  StepSeconds(1.0f);
  EXPECT_EQ(countdown->text(), "Reward in 1 s");
  // Every touch lands on the card: the backdrop, the panel, or the close button below the
  // countdown.
  auto* ui = world().AddSystem(std::make_unique<UISystem>());
  // UISystem was added after the last step, so no frame has placed the widgets for it yet and the
  // layout is run by hand before the raycasts.
  ui->Layout();
  const float w = float(Screen::width()), h = float(Screen::height());
  ASSERT_NE(ui->Raycast({w / 2, h / 2}), nullptr);
  EXPECT_EQ(ui->Raycast({w / 2, h / 2})->name(), "Advert_Panel");
  EXPECT_EQ(ui->Raycast({10, 10})->name(), "Advert_Backdrop");
  EXPECT_EQ(ui->Raycast({w - 10, h - 10})->name(), "Advert_Backdrop");
  std::optional<Vector2> close = ui->LocateWidget("Advert_Close");
  ASSERT_TRUE(close.has_value());
  EXPECT_LT(close->y, h / 2) << "below the countdown";
  EXPECT_EQ(ui->Raycast(*close)->name(), "Advert_Close");
  GameObject::Find("AdvertCard/Advert_Close")->GetComponent<Button>()->Press();
  EXPECT_FALSE(network->card().visible);
  Step();
  EXPECT_FALSE(card->activeSelf());
  StepSeconds(2);
  EXPECT_TRUE(amounts.empty());
}

// The card's words come from the text source the program sets; keys it leaves empty, and a card
// with no source, read in English.
TEST_F(Rewarded, TheCardTakesItsWordsFromTheTextSource) {
  struct Case {
    std::map<std::string, std::string> table;
    const char* title;
    const char* countdown;
    const char* close;
  } cases[] = {
      {{}, "Rewarded advertisement", "Reward in 2 s", "Close"},
      {{{"ads.rewarded", "Реклама с наградой"}, {"ads.reward_in", "Награда через {0} с"}, {"ads.close", "Закрыть"}},
       "Реклама с наградой", "Награда через 2 с", "Закрыть"},
      {{{"ads.close", "Schließen"}}, "Rewarded advertisement", "Reward in 2 s", "Schließen"},
  };
  for (const Case& c : cases) {
    world_.reset();
    world_ = std::make_unique<World>();
    // Set before Prepare, so that the card is shown with these words in force. For a key missing
    // from the table it returns an empty string, which the card answers with its English text: the
    // last case changes only the button.
    AdSystem::SetTextSource([&](std::string_view key) {
      auto it = c.table.find(std::string(key));
      return it == c.table.end() ? std::string() : it->second;
    });
    Prepare({});
    Step();
    SCOPED_TRACE(c.close);
    EXPECT_EQ(GameObject::Find("AdvertCard/Advert_Title")->GetComponent<Text>()->text(), c.title)
        << "the card names no advert unit";
    EXPECT_EQ(GameObject::Find("AdvertCard/Advert_Countdown")->GetComponent<Text>()->text(), c.countdown);
    EXPECT_EQ(GameObject::Find("AdvertCard/Advert_Close/Advert_Close_Label")->GetComponent<Text>()->text(), c.close);
    ad.reset();
    world_.reset();
  }
  // The source is static, outlives each world and refers to the loop's c, so it is taken out
  // before later tests run.
  AdSystem::SetTextSource({});
}

TEST(TestAdNetworkSettingsAsset, ReadsTheAssetAndNamesTheBadMember) {
  TempDir dir;
  std::filesystem::create_directories(dir / "resources");
  Paths::SetAssetsDir(dir.path());
  struct Case {
    const char* text;
    const char* error;  // nullptr: loads
  } cases[] = {
      {R"({"fillDelaySeconds": 0.25, "rewardAmount": 50, "noFillRate": 0.5, "seed": 7})", nullptr},
      {R"({"fillDelay": 1})", "unknown member \"fillDelay\""},
      {R"({"rewardAmount": "fifty"})", "rewardAmount: expected a whole number"},
      {R"({"noFillRate": 1.5})", "noFillRate must lie in 0..1"},
      {R"({"duplicateRewardRate": -0.1})", "duplicateRewardRate must lie in 0..1"},
      {R"({"rewardedSeconds": 0})", "rewardedSeconds must be more than 0"},
      {R"([1, 2])", "expected an object"},
      {R"({"online": tru})", "parse error"},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read; each case overwrites the one before.
    std::ofstream(dir / "resources/Net.json") << c.text;
    Result<TestAdNetworkSettings> s = LoadTestAdNetworkSettings("Net");
    if (!c.error) {
      ASSERT_TRUE(s) << s.error();
      EXPECT_FLOAT_EQ(s->fillDelaySeconds, 0.25f);
      EXPECT_EQ(s->rewardAmount, 50);
      EXPECT_EQ(s->seed, 7u);
      // online is not in the JSON, so a member left out keeps its default.
      EXPECT_TRUE(s->online);
    } else {
      ASSERT_FALSE(s) << c.text;
      EXPECT_NE(s.error().find(c.error), std::string::npos) << s.error();
      EXPECT_NE(s.error().find("Net.json"), std::string::npos) << s.error();
    }
  }
  EXPECT_FALSE(LoadTestAdNetworkSettings("../escape"));
  // The assets directory is global; an empty path puts back the default one, which the next test
  // reads from.
  Paths::SetAssetsDir({});
}

TEST(TestAdNetworkSettingsAsset, TheShippedAssetLoads) {
  Paths::SetAssetsDir({});
  Result<TestAdNetworkSettings> s = LoadTestAdNetworkSettings("AdNetwork");
  ASSERT_TRUE(s) << s.error();
  EXPECT_GT(s->rewardAmount, 0);
}

}  // namespace
}  // namespace tb::test
