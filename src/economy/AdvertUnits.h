#pragma once
// The game's advert unit identifiers with the advertising network: one interstitial unit and one
// rewarded unit for the whole game, read once from the data asset "AdvertUnits"
// ({"interstitialUnitId": "...", "rewardedUnitId": "..."}).
#include <string>

namespace tb {

struct AdvertUnits {
  std::string interstitialUnitId = "tankbattle-interstitial";
  std::string rewardedUnitId = "tankbattle-rewarded";

  // Read on first use; a missing or broken asset logs one error and leaves the defaults.
  static const AdvertUnits& Get();
  // Forgets the loaded values (tests that change the assets folder).
  static void Reload();
};

}  // namespace tb
