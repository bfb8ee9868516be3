#pragma once
// Tags the battle reads and writes.
#include <string_view>

namespace tb::tags {

// Out of the battle: a destroyed tank's root, a tank taken out by an event zone, every fired
// shell. Target searches, aim rays, markers and event zones ignore it; a spawner respawns its
// tank when it sees it.
inline constexpr std::string_view Finish = "Finish";
// The enabled camera so tagged is the current main camera.
inline constexpr std::string_view MainCamera = "MainCamera";
inline constexpr std::string_view Untagged = "Untagged";

}  // namespace tb::tags
