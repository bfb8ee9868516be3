#pragma once
// Hooks the advertising SDK into the frame: once per frame, at the start (input phase), the SDK
// advances the advert on screen and applies the reports its own thread has queued, so the game
// hears of loads and rewards only on the main thread, before its Update. While the SDK has an
// advert on screen, the system shows it as a full-screen card on top of every canvas (objects
// "AdvertCard" with "Advert_Countdown" and the button "Advert_Close", which input scripts can
// tap); the card catches every touch, so the game below cannot be pressed through it.
// The system owns the SDK and makes it AdSdk::Current() while it exists.
#include <memory>
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/ads/TestAdNetwork.h"
#include "platform/object/World.h"

namespace tb {

class Text;

class AdSystem final : public WorldSystem {
 public:
  // The card's canvas sorts above every other overlay canvas.
  static constexpr int kCardSortingOrder = 30000;

  explicit AdSystem(std::unique_ptr<AdSdk> sdk);
  ~AdSystem() override;

  // Adds a system with the local test network of these settings; returns its network.
  static TestAdNetwork& Install(World& world, const TestAdNetworkSettings& settings = {});

  AdSdk& sdk() const { return *sdk_; }
  // The card's root object while it exists (made when the first advert shows).
  GameObject* cardObject() const { return card_.get(); }

  void OnInput() override;

 private:
  void ShowCard(const AdCardView& view);

  std::unique_ptr<AdSdk> sdk_;
  Ref<GameObject> card_;
  Ref<Text> title_;
  Ref<Text> countdown_;
  // What the card shows now, so texts change only when it does.
  AdFormat shownFormat_ = AdFormat::Interstitial;
  std::string shownUnit_;
  int shownSeconds_ = -1;
};

}  // namespace tb
