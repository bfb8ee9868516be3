#pragma once
// The save cycles of the crash-injection harness and the persistent state each leaves behind.
//
// Cycle k, in this order of writes: buys and wears a Light skin (skin file), wears a Heavy skin
// (skin file), moves the wallet to Wallet(k) through AddMoney or SpendMoney (store), claims or
// reopens one day of the calendar and counts the claim (store, two writes), applies a control
// layout (store). Cycle -1 stands for the state before any cycle: the authored catalogue, no keys.
// Every cycle sets absolute values, so a cycle repeated after a crash leaves the same state.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tb {
class SkinMaster;
class World;
}  // namespace tb

namespace tb::test {

// Runs cycles first..last in a world of its own over the data folder, writing each finished
// cycle's number (an int) to reportFd. With killAtRename > 0 the process kills itself just before
// the rename of its killAtRename-th whole-file write. Never returns: exits 0 when done, 3 on an
// exception.
[[noreturn]] void RunSaveCycles(const std::filesystem::path& dataDir, int first, int last, int reportFd,
                                int killAtRename);

int Wallet(int cycle);
// The skin file's compact JSON after cycle; withHeavy false gives the state between the cycle's
// two skin writes.
std::string SkinFileAfter(int cycle, bool withHeavy = true);
// The store's int for the calendar day id after cycle, or nullopt while it was never claimed.
std::optional<int> DayStageAfter(int id, int cycle);
// Claims counted after cycle (the "DRC" counter), nullopt before the first.
std::optional<int> ClaimsAfter(int cycle);
// The stored layout setup's JSON after cycle, or nullopt before the first.
std::optional<std::string> LayoutAfter(int cycle);

// The harness's catalogue in world: models "Light" and "Heavy" and a master over them, not yet
// started (inside a batch the caller closes).
SkinMaster* MakeCatalogue(World& world);

inline constexpr int kCalendarDays = 7;
inline constexpr const char* kLayoutSetup = "default";

}  // namespace tb::test
