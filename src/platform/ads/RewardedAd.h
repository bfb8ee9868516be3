#pragma once
// An advert that grants a reward when the player watches it to the end. Made by
// AdSdk::CreateRewarded for one advert unit; used and destroyed on the main thread only. The
// "rewarded" event is raised on the main thread, once per report of the network (which may, like
// real networks, report a reward more than once: handlers that pay should unsubscribe).
#include <functional>
#include <string>

#include "platform/ads/AdTypes.h"

namespace tb {

class RewardedAd {
 public:
  using RewardedHandler = std::function<void(RewardedAd& sender, const AdReward& reward)>;

  virtual ~RewardedAd() = default;

  virtual const std::string& unitId() const = 0;
  virtual AdState state() const = 0;
  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;

  // Handlers run in subscription order. Returns a token for UnsubscribeRewarded (never 0).
  // A handler may unsubscribe itself while it runs.
  virtual int SubscribeRewarded(RewardedHandler handler) = 0;
  virtual void UnsubscribeRewarded(int token) = 0;
  virtual int rewardedSubscriberCount() const = 0;
};

}  // namespace tb
