#pragma once
// Hooks the advertising SDK into the frame: once per frame, at the start (input phase), the SDK
// advances the advert on screen and applies the reports its own thread has queued, so the game
// hears of loads and rewards only on the main thread, before its Update. The system owns the SDK
// and makes it AdSdk::Current() while it exists.
#include <memory>

#include "platform/ads/AdSdk.h"
#include "platform/ads/TestAdNetwork.h"
#include "platform/object/World.h"

namespace tb {

class AdSystem final : public WorldSystem {
 public:
  explicit AdSystem(std::unique_ptr<AdSdk> sdk);
  ~AdSystem() override;

  // Adds a system with the local test network of these settings; returns its network.
  static TestAdNetwork& Install(World& world, const TestAdNetworkSettings& settings = {});

  AdSdk& sdk() const { return *sdk_; }

  void OnInput() override;

 private:
  std::unique_ptr<AdSdk> sdk_;
};

}  // namespace tb
