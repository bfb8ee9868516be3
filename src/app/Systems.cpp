#include "app/Systems.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/storage/Paths.h"

namespace tb {

Result<void> InstallSystems(World& world, const Options& options) {
  NavigationSystem::Install(world);
  AudioDevice::Open({.nullOutput = options.headless});
  AudioSystem::Install(world);
  return {};
}

void ShutDownSystems() { AudioDevice::Close(); }

}  // namespace tb
