#include "platform/ads/AdSystem.h"

#include "platform/time/Time.h"

namespace tb {
namespace {
AdSdk* gCurrent = nullptr;
}  // namespace

AdSdk* AdSdk::Current() { return gCurrent; }
void AdSdk::SetCurrent(AdSdk* sdk) { gCurrent = sdk; }

AdSystem::AdSystem(std::unique_ptr<AdSdk> sdk) : sdk_(std::move(sdk)) { AdSdk::SetCurrent(sdk_.get()); }

AdSystem::~AdSystem() {
  if (AdSdk::Current() == sdk_.get()) AdSdk::SetCurrent(nullptr);
}

TestAdNetwork& AdSystem::Install(World& world, const TestAdNetworkSettings& settings) {
  auto network = std::make_unique<TestAdNetwork>(settings);
  TestAdNetwork& ref = *network;
  world.AddSystem(std::make_unique<AdSystem>(std::move(network)));
  return ref;
}

void AdSystem::OnInput() { sdk_->Pump(Time::realtimeAsDouble()); }

}  // namespace tb
