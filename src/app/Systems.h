#pragma once
// Puts the engine's facilities into the World in frame order (after the scene manager):
// input, physics, navigation, user interface, rendering, audio.
#include "app/CommandLine.h"
#include "platform/json/Result.h"
#include "platform/object/World.h"

namespace tb {

Result<void> InstallSystems(World& world, const Options& options);
void ShutDownSystems();

}  // namespace tb
