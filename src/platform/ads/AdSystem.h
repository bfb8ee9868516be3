#pragma once
// Hooks the advertising SDK into the frame: once per frame, at the start (input phase), the SDK
// advances the advert on screen and applies the reports its own thread has queued, so the game
// hears of loads and rewards only on the main thread, before its Update. While the SDK has an
// advert on screen, the system shows it as a full-screen card on top of every canvas (objects
// "AdvertCard" with "Advert_Countdown" and the button "Advert_Close", which input scripts can
// tap); the card catches every touch, so the game below cannot be pressed through it.
// The system owns the SDK and makes it AdSdk::Current() while it exists.
//
// The card's words come from a text source the program sets (the game's language table, say),
// so this layer knows nothing of languages. Keys: "ads.advertisement" and "ads.rewarded" (the
// title of an interstitial and of a rewarded card), "ads.closes_in" and "ads.reward_in" (the
// countdown; "{0}" stands for the whole seconds left) and "ads.close" (the close button). A key
// the source leaves empty, or a source that is not set, shows the English default. The source is
// asked when an advert comes on screen, not every frame.
//
// A notice is a short line over everything at the bottom of the screen for kNoticeSeconds (object
// "AdvertNotice"), such as "ads.unavailable" ("No advert available, try again later") when the
// player asked for an advert the network could not give.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ads/AdSdk.h"
#include "platform/ads/TestAdNetwork.h"
#include "platform/object/World.h"

namespace tb {

class Text;

class AdSystem final : public WorldSystem {
 public:
  // The card's canvas sorts above every other overlay canvas.
  static constexpr int kCardSortingOrder = 30000;
  static constexpr float kNoticeSeconds = 3;

  explicit AdSystem(std::unique_ptr<AdSdk> sdk);
  ~AdSystem() override;

  // Adds a system with the local test network of these settings; returns its network.
  static TestAdNetwork& Install(World& world, const TestAdNetworkSettings& settings = {});

  // The card's texts by key (see above); empty for a key it does not know. Main thread only.
  using TextSource = std::function<std::string(std::string_view key)>;
  static void SetTextSource(TextSource source);
  // The text the card shows for key: the source's, else the English default.
  static std::string CardText(std::string_view key);
  // Shows the notice of this key (see above) from the next frame on. Main thread only.
  static void ShowNotice(std::string_view key);

  AdSdk& sdk() const { return *sdk_; }
  // The card's root object while it exists (made when the first advert shows).
  GameObject* cardObject() const { return card_.get(); }

  void OnInput() override;

 private:
  void ShowCard(const AdCardView& view);
  void UpdateNotice();

  std::unique_ptr<AdSdk> sdk_;
  Ref<GameObject> card_;
  Ref<Text> title_;
  Ref<Text> countdown_;
  Ref<Text> close_;
  Ref<GameObject> notice_;
  Ref<Text> noticeText_;
  double noticeUntil_ = 0;  // real time
  std::string countdownFormat_;  // of the advert on screen, with "{0}" for the seconds
  // What the card shows now, so texts change only when it does.
  AdFormat shownFormat_ = AdFormat::Interstitial;
  std::string shownUnit_;
  int shownSeconds_ = -1;
};

}  // namespace tb
