#pragma once
// The stage of one day of the daily reward calendar, with the values the store keeps.
namespace tb {

enum class DayliRewardStage { Lock = 0, Collected = 1, Unlock = -1 };

}  // namespace tb
