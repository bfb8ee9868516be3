#pragma once
// Shows one interstitial advert when a scene that holds it starts and the advert pacing gives it a
// slot (a natural break of play, not sooner than the interval after the last one; AdPacing): it
// requests the advert at once and shows it as soon as the network has filled it. Without an
// advertising SDK, or when the request fails, nothing is shown and the scene goes on.
#include <memory>

#include "platform/ads/InterstitialAd.h"
#include "platform/object/Component.h"

namespace tb {

class AdvertismentInterstitial1 : public Component {
  TB_COMPONENT(AdvertismentInterstitial1, Component)
 public:
  ~AdvertismentInterstitial1() override;

  // Run-time state: the advert of the current request (none before the first).
  std::unique_ptr<InterstitialAd> interstitial;

  void Start() override;
  void OnDestroy() override;

  // Destroys the advert of an earlier request, then requests and waits for a new one.
  void RequestInterstitial();
  // Waits, checking once per frame, until the current advert has loaded, then shows it. A newer
  // request ends the older wait.
  Routine ShowInterstitial();

 private:
  int generation_ = 0;
};

}  // namespace tb
