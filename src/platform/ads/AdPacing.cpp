/*
 * Keeps one program-wide pacing state that grants an interstitial only when a break is pending and
 * the interval has run out. Asking clears the break even when refused: with 180 s and the last
 * advert at 0, a request at 170 fails, and one at 185 needs a new break.
 */
#include "platform/ads/AdPacing.h"

namespace tb {

namespace {
struct State {
  double intervalSeconds = AdPacing::kDefaultIntervalSeconds;
  double lastShownAt = 0;  // the program's start counts as the last one
  bool breakPending = false;
};
State& S() {
  static State state;
  return state;
}
}  // namespace

void AdPacing::SetIntervalSeconds(double seconds) { S().intervalSeconds = seconds < 0 ? 0 : seconds; }
double AdPacing::intervalSeconds() { return S().intervalSeconds; }
void AdPacing::MarkNaturalBreak() { S().breakPending = true; }
bool AdPacing::breakPending() { return S().breakPending; }

bool AdPacing::TakeInterstitialSlot(double nowSeconds) {
  State& s = S();
  const bool atBreak = s.breakPending;
  s.breakPending = false;
  // An exact match of the interval passes, so an interval of 0 leaves the break as the only
  // condition.
  if (!atBreak || nowSeconds - s.lastShownAt < s.intervalSeconds) return false;
  s.lastShownAt = nowSeconds;
  return true;
}

void AdPacing::Reset(double nowSeconds) {
  S().lastShownAt = nowSeconds;
  S().breakPending = false;
}

}  // namespace tb
