#pragma once
// The build version replays are bound to: a digest of the GNU build ids of the program and of the
// libraries that decide what a frame computes (ours, Bullet, Recast/Detour) and of the content of
// the assets folder (scenes, templates, data assets). Any rebuild with other code, another
// compiler setting, another physics library or changed assets gives another version, so a replay
// never plays in a build that could compute its frames differently.
#include <string>

namespace tb {

// "tb1-" and 16 hex digits; computed once per process.
const std::string& BuildVersion();

}  // namespace tb
