#pragma once
// The advertising SDK as the game sees it: consent flags, interstitial and rewarded adverts for
// advert unit identifiers. The SDK may work on threads of its own, but everything here is called
// on the main thread and every report (loaded, failed, rewarded, closed) reaches the game on the
// main thread, applied once per frame by the AdSystem.
#include <memory>
#include <string_view>

#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"

namespace tb {

class AdSdk {
 public:
  virtual ~AdSdk() = default;

  // The SDK of the running program (installed with the AdSystem); null when there is none.
  static AdSdk* Current();

  // Consent flags sent with every later request.
  virtual void SetLocationConsent(bool consent) = 0;
  virtual void SetUserConsent(bool consent) = 0;
  virtual bool locationConsent() const = 0;
  virtual bool userConsent() const = 0;

  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(std::string_view unitId) = 0;
  virtual std::unique_ptr<RewardedAd> CreateRewarded(std::string_view unitId) = 0;

  // The advert on screen (visible false when there is none); the AdSystem draws it. CloseCard
  // is the card's close button: it takes the advert off at once.
  virtual const AdCardView& card() const = 0;
  virtual void CloseCard() = 0;

  // Once per frame on the main thread (AdSystem): advances the adverts on screen by the real
  // clock and applies the reports that arrived since the last call.
  virtual void Pump(double realtimeSeconds) = 0;

 protected:
  friend class AdSystem;
  static void SetCurrent(AdSdk* sdk);
};

}  // namespace tb
