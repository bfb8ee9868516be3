#include "FuzzFolders.h"
#include "Targets.h"
#include "economy/AdvertUnits.h"
#include "platform/log/Log.h"

namespace tb::fuzz {

int AdvertUnits(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  WriteFuzzResource("AdvertUnits", data, size);
  tb::AdvertUnits::Reload();
  const tb::AdvertUnits& units = tb::AdvertUnits::Get();
  // Accepted or not, the game always has a unit to ask for.
  if (units.interstitialUnitId.empty() || units.rewardedUnitId.empty()) __builtin_trap();
  return 0;
}

}  // namespace tb::fuzz
