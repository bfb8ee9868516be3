#include "FuzzFolders.h"
#include "Targets.h"
#include "platform/ads/TestAdNetwork.h"
#include "platform/log/Log.h"

namespace tb::fuzz {

int AdNetwork(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  WriteFuzzResource("AdNetwork", data, size);
  Result<TestAdNetworkSettings> settings = LoadTestAdNetworkSettings("AdNetwork");
  if (!settings) return 0;
  // Accepted settings keep the rates and durations the network relies on.
  if (!(settings->noFillRate >= 0 && settings->noFillRate <= 1) || !(settings->interstitialSeconds > 0) ||
      !(settings->rewardedSeconds > 0) || !(settings->fillDelaySeconds >= 0))
    __builtin_trap();
  return 0;
}

}  // namespace tb::fuzz
