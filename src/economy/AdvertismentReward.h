#pragma once
// Shows a rewarded advert when RequestRewarded is called (the scene binds it to a control) and
// pays the reward the network reports into the wallet: only for an advert watched to the end, on
// the main thread, and at most once per advert even when the network reports the reward twice.
// When the network has no advert to give (no network, no fill), the player is told so ("No advert
// available, try again later", a notice of the AdSystem); the request's wait goes on as before.
#include <memory>

#include "platform/ads/RewardedAd.h"
#include "platform/object/Component.h"

namespace tb {

class AdvertismentReward : public Component {
  TB_COMPONENT(AdvertismentReward, Component)
 public:
  ~AdvertismentReward() override;

  // Run-time state: the advert of the current request (none before the first).
  std::unique_ptr<RewardedAd> _rewardedAd;

  void OnDestroy() override;

  // Destroys the advert of an earlier request (ending its wait), then requests a new one and
  // waits for it.
  void RequestRewarded();
  // Waits, checking once per frame, until the current advert has loaded, then shows it.
  Routine ShowRewarded();
  // The "rewarded" listener: pays reward.amount and unsubscribes, so one advert pays once.
  void HandleRewarded(RewardedAd& sender, const AdReward& args);

 private:
  int generation_ = 0;
  int rewardedToken_ = 0;
  bool paid_ = false;  // the current advert has paid
};

}  // namespace tb
