#pragma once
// A local advertising network for development and tests: it fills requests after a delay, now and
// then has no fill, grants a configured reward for a rewarded advert watched to the end, and can
// be told to report a reward twice, as real networks occasionally do. Requests are served on a
// thread of the network's own; its reports reach the main thread through a queue that Pump
// applies once per frame. Shown adverts appear as a full-screen card with a countdown and a close
// button; closing a rewarded card before its countdown ends grants nothing.
//
// Timing is the program's real-time clock as given to Pump (headless runs: frames x frame time),
// so a run with the same settings and seed behaves the same on every machine.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/ads/AdSdk.h"
#include "platform/json/JsonRecord.h"
#include "platform/json/Result.h"

namespace tb {

struct TestAdNetworkSettings {
  bool online = true;                  // false: every request fails at once ("no network")
  float fillDelaySeconds = 1.0f;       // real seconds from Load to the fill [Limit: >= 0]
  float noFillRate = 0;                // share of requests that get no advert [Limit: 0..1]
  int rewardAmount = 50;               // coins granted per rewarded advert
  std::string rewardType = "coins";
  float duplicateRewardRate = 0;       // share of rewards reported twice [Limit: 0..1]
  float interstitialSeconds = 5;       // countdown of an interstitial card [Limit: > 0]
  float rewardedSeconds = 5;           // watch time of a rewarded card [Limit: > 0]
  uint32_t seed = 1;                   // the network's own random numbers
  // The game's pacing of interstitials (AdPacing): real seconds at least between two [Limit: >= 0]
  float interstitialIntervalSeconds = 180;

  static constexpr auto Fields() {
    using S = TestAdNetworkSettings;
    return std::tuple{JsonField{"online", &S::online},
                      JsonField{"fillDelaySeconds", &S::fillDelaySeconds},
                      JsonField{"noFillRate", &S::noFillRate},
                      JsonField{"rewardAmount", &S::rewardAmount},
                      JsonField{"rewardType", &S::rewardType},
                      JsonField{"duplicateRewardRate", &S::duplicateRewardRate},
                      JsonField{"interstitialSeconds", &S::interstitialSeconds},
                      JsonField{"rewardedSeconds", &S::rewardedSeconds},
                      JsonField{"seed", &S::seed},
                      JsonField{"interstitialIntervalSeconds", &S::interstitialIntervalSeconds}};
  }
};

// Reads the settings from the data asset assetName (assets/resources/<name>.json). Unknown members,
// values of the wrong kind and values out of range are errors naming the file and the member.
Result<TestAdNetworkSettings> LoadTestAdNetworkSettings(std::string_view assetName);

class TestAdNetwork final : public AdSdk {
 public:
  explicit TestAdNetwork(const TestAdNetworkSettings& settings = {});
  ~TestAdNetwork() override;

  void SetLocationConsent(bool consent) override;
  void SetUserConsent(bool consent) override;
  bool locationConsent() const override;
  bool userConsent() const override;
  std::unique_ptr<InterstitialAd> CreateInterstitial(std::string_view unitId) override;
  std::unique_ptr<RewardedAd> CreateRewarded(std::string_view unitId) override;
  void Pump(double realtimeSeconds) override;

  const TestAdNetworkSettings& settings() const;
  // Changes take effect for requests made afterwards.
  void SetOnline(bool online);

  // A rewarded advert closed before its countdown has run out grants nothing.
  const AdCardView& card() const override;
  void CloseCard() override;

  // Counts for tests and the trace.
  int requestCount() const;
  int fillCount() const;
  // Frames on which Pump waited for the network thread (only frames on which a report fell due).
  int syncCount() const;

  // Opaque; shared with the advert objects, which may outlive the network.
  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace tb
