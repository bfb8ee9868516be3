/*
 * Builds the store keys for calendar dates, reward button stages and scene tickets, reads and
 * writes the integers under them, and does the date arithmetic on std::chrono day counts. A date
 * is spread over three entries that are written in one transaction; reading it back needs all
 * three to be present and to form a real date, otherwise the result is yesterday. Stages and
 * tickets take one integer each, and an absent entry reads as 0, the locked state.
 */
#include "economy/Utility.h"

#include <chrono>

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {
namespace {
std::chrono::year_month_day ToChrono(const LocalDate& d) {
  return std::chrono::year{d.year} / std::chrono::month{unsigned(d.month)} / std::chrono::day{unsigned(d.day)};
}
}  // namespace

std::string Utility::DayKey(std::string_view key) { return fmt::format("{}_DAY{}", DATE_DAY_LAUNCH, key); }
// The spelling is part of the saved data: with another one, dates already stored would not be
// found and would read as yesterday.
std::string Utility::MonthKey(std::string_view key) { return fmt::format("{}_MOUNTH{}", DATE_DAY_LAUNCH, key); }
std::string Utility::YearKey(std::string_view key) { return fmt::format("{}_YEAR{}", DATE_DAY_LAUNCH, key); }
std::string Utility::StageKey(int id) { return fmt::format("{}{}", BUTTON_SATAGE, id); }
std::string Utility::SceneKey(int buildIndex) { return fmt::format("{}{}", SCENE_LOCK, buildIndex); }

bool Utility::IsRealDate(const LocalDate& date) {
  // The ranges are tested before ToChrono because chrono's month and day types hold only small
  // numbers, so a stored month of 257 could turn into a valid one. ok() then rejects dates such as
  // 30 February.
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31 && ToChrono(date).ok();
}

int Utility::DaysBetween(const LocalDate& from, const LocalDate& to) {
  return int((std::chrono::sys_days(ToChrono(to)) - std::chrono::sys_days(ToChrono(from))).count());
}

LocalDate Utility::AddDays(const LocalDate& date, int days) {
  // Going through a day count handles month ends and leap years: 2024-03-01 plus -1 gives
  // 2024-02-29.
  const std::chrono::year_month_day d{std::chrono::sys_days(ToChrono(date)) + std::chrono::days(days)};
  return {int(d.year()), int(unsigned(d.month())), int(unsigned(d.day()))};
}

void Utility::SetDataLaunchLevel(std::string_view key) {
  const LocalDate today = SystemInfo::Today();
  KeyValueStore& store = KeyValueStore::Instance();
  KeyValueStore::Transaction date(store);
  store.SetInt(DayKey(key), today.day);
  store.SetInt(MonthKey(key), today.month);
  store.SetInt(YearKey(key), today.year);
  date.Commit();
}

LocalDate Utility::GetDataLaunchLevel(std::string_view key) {
  const LocalDate yesterday = AddDays(SystemInfo::Today(), -1);
  KeyValueStore& store = KeyValueStore::Instance();
  const std::string dayKey = DayKey(key), monthKey = MonthKey(key), yearKey = YearKey(key);
  if (!store.HasKey(dayKey) || !store.HasKey(monthKey) || !store.HasKey(yearKey)) return yesterday;
  const LocalDate stored{store.GetInt(yearKey), store.GetInt(monthKey), store.GetInt(dayKey)};
  if (!IsRealDate(stored)) {
    log::Warning("the stored calendar date {}-{}-{} under {} is not a real date; taken as yesterday", stored.year,
                 stored.month, stored.day, dayKey);
    return yesterday;
  }
  return stored;
}

void Utility::SetStageButtonDayliReward(int id, DayliRewardStage stage) {
  KeyValueStore::Instance().SetInt(StageKey(id), int(stage));
}

DayliRewardStage Utility::GetStageButtonDayliReward(int id) {
  switch (KeyValueStore::Instance().GetInt(StageKey(id), 0)) {
    case -1: return DayliRewardStage::Unlock;
    case 1: return DayliRewardStage::Collected;
    default: return DayliRewardStage::Lock;
  }
}

void Utility::SetUnlockScene(int buildIndex) { KeyValueStore::Instance().SetInt(SceneKey(buildIndex), -1); }
void Utility::SetLockScene(int buildIndex) { KeyValueStore::Instance().SetInt(SceneKey(buildIndex), 0); }
// Only -1 counts as a held ticket, so an absent entry reads as none.
bool Utility::GetUnlockScene(int buildIndex) { return KeyValueStore::Instance().GetInt(SceneKey(buildIndex), 0) == -1; }

}  // namespace tb
