/*
 * Requests an interstitial at scene start if AdPacing grants a slot, and shows it once loaded.
 * RequestInterstitial replaces the advert and starts ShowInterstitial, which polls it across
 * frames. The two share generation_, by which a wait knows that a newer request has taken over.
 */
#include "economy/AdvertismentInterstitial1.h"

#include "economy/AdvertUnits.h"
#include "platform/ads/AdPacing.h"
#include "platform/ads/AdSdk.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"

namespace tb {

TB_DEFINE_COMPONENT(AdvertismentInterstitial1, .messages = {TB_MESSAGE(AdvertismentInterstitial1, RequestInterstitial)},
                    .routines = {TB_ROUTINE(AdvertismentInterstitial1, ShowInterstitial)})

AdvertismentInterstitial1::~AdvertismentInterstitial1() = default;

void AdvertismentInterstitial1::Start() {
  if (!AdPacing::TakeInterstitialSlot(Time::realtimeAsDouble())) {
    log::Info("No interstitial now: shown only after a battle, at most one per {} s", AdPacing::intervalSeconds());
    return;
  }
  RequestInterstitial();
}

void AdvertismentInterstitial1::OnDestroy() {
  if (interstitial) interstitial->Destroy();
}

void AdvertismentInterstitial1::RequestInterstitial() {
  AdSdk* sdk = AdSdk::Current();
  if (!sdk) {
    log::Warning("AdvertismentInterstitial1 on {}: no advertising SDK; no interstitial", gameObject().path());
    return;
  }
  sdk->SetLocationConsent(false);
  sdk->SetUserConsent(false);
  if (interstitial) interstitial->Destroy();
  interstitial = sdk->CreateInterstitial(AdvertUnits::Get().interstitialUnitId);
  interstitial->Load(AdRequest::Default());
  // Raised before the routine starts, because ShowInterstitial copies the number as its own: a
  // wait holding 1 ends once this reads 2.
  ++generation_;
  StartRoutine(ShowInterstitial());
}

Routine AdvertismentInterstitial1::ShowInterstitial() {
  const int generation = generation_;
  log::Info("Wait. Interstitial is loading...");
  co_await WaitUntil([this, generation] {
    // The generation is compared first, so an outdated wait ends without looking at the newer
    // request's advert.
    return generation != generation_ || (interstitial && interstitial->IsLoaded());
  });
  if (generation != generation_) co_return;
  interstitial->Show();
  log::Info("Interstitial was loaded.");
}

}  // namespace tb
