#pragma once
// When the game may put an interstitial advert on screen. The common rules of advertising
// networks, kept here for the whole run: never at the program's start, never on a scene reload
// the player caused (changing a setting), only at a natural break of play (the player leaves a
// battle's result) and at most one per interval of real time, counted from the program's start
// and from the last interstitial shown. Rewarded adverts are the player's own request and are not
// paced.
//
// The battle's result screen marks the break; the scene that holds the interstitial asks for a
// slot when it starts. A break is used up by that first request, shown or not, so a later reload
// of the same scene shows nothing.
namespace tb {

class AdPacing {
 public:
  static constexpr double kDefaultIntervalSeconds = 180;

  static void SetIntervalSeconds(double seconds);
  static double intervalSeconds();
  // The player has reached a natural break (they leave a battle's result).
  static void MarkNaturalBreak();
  static bool breakPending();
  // True when an interstitial may show now (the real clock reads nowSeconds): a break is pending
  // and the interval has passed. Uses up the pending break either way; true also counts as shown.
  static bool TakeInterstitialSlot(double nowSeconds);
  // A new run: no break pending, the interval counted from nowSeconds.
  static void Reset(double nowSeconds = 0);
};

}  // namespace tb
