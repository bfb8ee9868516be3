#pragma once
// The persistent keys of the daily reward calendar and of the bonus-scene tickets, and the date
// arithmetic the calendar needs. Class-wide operations on the key-value store; no state of its own.
#include <string>
#include <string_view>

#include "economy/DayliRewardStage.h"
#include "platform/storage/SystemInfo.h"

namespace tb {

class Utility {
 public:
  // Key prefixes.
  static constexpr std::string_view DATE_DAY_LAUNCH = "DATE_DAY_LAUNCH";
  static constexpr std::string_view BUTTON_SATAGE = "BUTTON_SATAGE";
  static constexpr std::string_view SCENE_LOCK = "SCENE_LOCK";
  // The calendar counter: the highest day reached, 0 before the first.
  static constexpr std::string_view DRC = "DRC";

  // Stores today's local date under DATE_DAY_LAUNCH_DAY/_MOUNTH/_YEAR + key.
  static void SetDataLaunchLevel(std::string_view key);
  // The date stored under key. When it is absent (or does not form a real date), the day before
  // today: a first start counts as a new day.
  static LocalDate GetDataLaunchLevel(std::string_view key);

  static void SetStageButtonDayliReward(int id, DayliRewardStage stage);
  // -1 reads as Unlock, 1 as Collected, everything else (absent included) as Lock.
  static DayliRewardStage GetStageButtonDayliReward(int id);

  // A ticket for the scene of that build index: held (-1) or not (0).
  static void SetUnlockScene(int buildIndex);
  static void SetLockScene(int buildIndex);
  static bool GetUnlockScene(int buildIndex);

  // Whole calendar days from `from` to `to` (negative when `to` lies before it).
  static int DaysBetween(const LocalDate& from, const LocalDate& to);
  static LocalDate AddDays(const LocalDate& date, int days);
  static bool IsRealDate(const LocalDate& date);

  static std::string DayKey(std::string_view key);
  static std::string MonthKey(std::string_view key);
  static std::string YearKey(std::string_view key);
  static std::string StageKey(int id);
  static std::string SceneKey(int buildIndex);
};

}  // namespace tb
