/*
 * Loads a rewarded advert on request, shows it when ready and adds the reported amount to the
 * wallet. RequestRewarded replaces the advert, subscribes HandleRewarded and starts ShowRewarded,
 * which polls until the load is done. A change of generation_ ends an older wait, while paid_ and
 * rewardedToken_ belong to the current advert and keep it to one payment.
 */
#include "economy/AdvertismentReward.h"

#include "economy/AdvertUnits.h"
#include "economy/MoneySystem.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdSystem.h"
#include "platform/log/Log.h"
#include "platform/log/Trace.h"

namespace tb {

TB_DEFINE_COMPONENT(AdvertismentReward, .messages = {TB_MESSAGE(AdvertismentReward, RequestRewarded)},
                    .routines = {TB_ROUTINE(AdvertismentReward, ShowRewarded)})

AdvertismentReward::~AdvertismentReward() = default;

void AdvertismentReward::OnDestroy() {
  if (_rewardedAd) _rewardedAd->Destroy();
}

void AdvertismentReward::RequestRewarded() {
  AdSdk* sdk = AdSdk::Current();
  if (!sdk) {
    log::Warning("AdvertismentReward on {}: no advertising SDK; no rewarded advert", gameObject().path());
    return;
  }
  sdk->SetLocationConsent(false);
  sdk->SetUserConsent(false);
  if (_rewardedAd) _rewardedAd->Destroy();
  _rewardedAd = sdk->CreateRewarded(AdvertUnits::Get().rewardedUnitId);
  _rewardedAd->Load(AdRequest::Default());
  // Cleared for each new advert; left set, it would make HandleRewarded refuse the new reward.
  paid_ = false;
  // The advert is owned by this component, which outlives its events; Ref guards anyway.
  rewardedToken_ = _rewardedAd->SubscribeRewarded([self = Ref<AdvertismentReward>(this)](RewardedAd& sender,
                                                                                          const AdReward& reward) {
    if (self) self->HandleRewarded(sender, reward);
  });
  ++generation_;
  StartRoutine(ShowRewarded());
}

Routine AdvertismentReward::ShowRewarded() {
  const int generation = generation_;
  log::Info("Wait. Rewarded is loading...");
  bool told = false;
  // The flag can be captured by reference because it lives in the suspended routine's frame; it
  // limits the notice to one per request, though the condition is checked again and again.
  co_await WaitUntil([this, generation, &told] {
    if (!told && generation == generation_ && _rewardedAd && _rewardedAd->state() == AdState::Failed) {
      told = true;
      AdSystem::ShowNotice("ads.unavailable");
    }
    return generation != generation_ || (_rewardedAd && _rewardedAd->IsLoaded());
  });
  if (generation != generation_) co_return;
  _rewardedAd->Show();
  log::Info("Rewarded was loaded.");
}

void AdvertismentReward::HandleRewarded(RewardedAd& sender, const AdReward& args) {
  // Only the current advert pays, and only once: networks may report a reward twice.
  if (&sender != _rewardedAd.get() || paid_) return;
  // Set before the wallet is touched, so a repeated report finds the advert already paid.
  paid_ = true;
  sender.UnsubscribeRewarded(rewardedToken_);
  rewardedToken_ = 0;
  if (MoneySystem* wallet = MoneySystem::Instance()) {
    wallet->AddMoney(args.amount);
    trace::Emit("reward", {{"source", std::string("advert")}, {"amount", args.amount}});
  }
}

}  // namespace tb
