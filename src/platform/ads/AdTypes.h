#pragma once
// Values passed between the game and the advertising SDK.
#include <string>
#include <vector>

namespace tb {

enum class AdFormat { Interstitial, Rewarded };

// What an advert request tells the network about the player. The default request carries no
// targeting data.
struct AdRequest {
  std::vector<std::string> keywords;
  std::string contentUrl;
  static AdRequest Default() { return {}; }
};

// The reward the network grants for a rewarded advert watched to the end, as configured for the
// advert unit on the network's side.
struct AdReward {
  int amount = 0;        // coins
  std::string type;      // informational
};

// Where an advert object stands. Loading -> Loaded or Failed; Loaded -> Showing (Show) ->
// Closed; Destroyed at any time.
enum class AdState { Idle, Loading, Loaded, Failed, Showing, Closed, Destroyed };

// The advert on screen, as the SDK wants it drawn: a full-screen card with a countdown and a
// close button.
struct AdCardView {
  bool visible = false;
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  float secondsLeft = 0;  // countdown, real seconds
};

const char* AdStateName(AdState state);
const char* AdFormatName(AdFormat format);

}  // namespace tb
