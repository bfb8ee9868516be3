#pragma once
// A full-screen advert shown between screens. Made by AdSdk::CreateInterstitial for one advert
// unit; used and destroyed on the main thread only. Loading finishes later: IsLoaded() turns true
// in a later frame (the SDK's reports are applied once per frame).
#include <string>

#include "platform/ads/AdTypes.h"

namespace tb {

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;

  virtual const std::string& unitId() const = 0;
  virtual AdState state() const = 0;
  // Starts loading. A second call while loading or loaded does nothing.
  virtual void Load(const AdRequest& request) = 0;
  // True from the frame the network's fill arrives until the advert is shown or destroyed.
  virtual bool IsLoaded() const = 0;
  // Puts the advert on screen; does nothing (with a warning) unless it is loaded.
  virtual void Show() = 0;
  // Drops the advert: a pending load is cancelled and an advert on screen is taken off. Later
  // reports of the network for it are ignored. Also done by the destructor.
  virtual void Destroy() = 0;
};

}  // namespace tb
