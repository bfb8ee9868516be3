#pragma once
// Static state that belongs to one game session (a World and what its scenes did there): a
// facility's counters, class-wide flags, lists kept between frames. A session that follows another
// in the same process (a replay played from the result screen, then the battle it came from) must
// run exactly as the first session of a process does, so each such piece registers how it goes
// back to its start value, and the program resets them all between sessions, once no World exists.
// Content caches (meshes, textures, prefabs, clips) hold nothing a session changes and stay.

namespace tb {

using SessionStaticReset = void (*)();

// Registers a reset; returns true, so that a namespace-scope constant can register it when its
// library loads.
bool AddSessionStaticReset(SessionStaticReset reset);

// Runs every registered reset, and hands out object handles from the lowest slot up again, as
// in a fresh process. Call only while no World and no object exists.
void ResetSessionStatics();

}  // namespace tb
