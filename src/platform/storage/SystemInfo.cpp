/*
 * Answers for the system language and the current date, with overrides that win over the
 * environment and the clock. State holds both overrides under one mutex, and each getter checks
 * its override first, then works without the lock. Language names are views of static tables, so
 * they stay valid for the whole run. Dates from callers and from text pass the same DayExists
 * test.
 */
#include "platform/storage/SystemInfo.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace tb {
namespace {
// The position is the language's number, so the order must not change; the assertion below catches
// only a changed count.
constexpr std::string_view kLanguages[] = {
    "Afrikaans", "Arabic",    "Basque",     "Belarusian", "Bulgarian", "Catalan",       "Chinese",
    "Czech",     "Danish",    "Dutch",      "English",    "Estonian",  "Faroese",       "Finnish",
    "French",    "German",    "Greek",      "Hebrew",     "Hungarian", "Icelandic",     "Indonesian",
    "Italian",   "Japanese",  "Korean",     "Latvian",    "Lithuanian", "Norwegian",    "Polish",
    "Portuguese", "Romanian", "Russian",    "SerboCroatian", "Slovak", "Slovenian",     "Spanish",
    "Swedish",   "Thai",      "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Hindi", "Unknown",
};
static_assert(std::size(kLanguages) == 44);

// ISO 639 codes (and the old ones glibc still knows) to our names.
struct Code {
  std::string_view code;
  std::string_view language;
};
// Several codes may share one language, such as "he" and "iw". Names must match kLanguages letter
// for letter, since nothing checks one table against the other.
constexpr Code kCodes[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},   {"zh", "Chinese"},    {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},
    {"en", "English"},   {"et", "Estonian"},   {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},
    {"de", "German"},    {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},
    {"is", "Icelandic"}, {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
    {"ko", "Korean"},    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"no", "Norwegian"},  {"nb", "Norwegian"},
    {"nn", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"hi", "Hindi"},
};

struct State {
  std::mutex mutex;
  std::string_view language;  // empty: from the locale
  std::optional<LocalDate> date;
};
State& S() {
  static State s;
  return s;
}

bool DayExists(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it is used as an index into kDays.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // Century years are leap only when divisible by 400: 2000 has a 29 February, 1900 does not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}
}  // namespace

std::string_view SystemInfo::ProductName() { return "TankBattle"; }

std::span<const std::string_view> SystemInfo::LanguageNames() { return kLanguages; }

std::string_view SystemInfo::LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const size_t end = locale.find_first_of("_.@");
  // With no separator, end is npos and substr takes the whole text, so "C" is looked up as it
  // stands.
  const std::string_view code = locale.substr(0, end);
  std::string_view territory;
  // For "ru_RU.UTF-8", end is 2, the rest is "RU.UTF-8", and cutting at the dot leaves "RU". In
  // "ru.UTF-8" the separator is a dot, so the territory stays empty.
  if (end != std::string_view::npos && locale[end] == '_') {
    territory = locale.substr(end + 1);
    territory = territory.substr(0, territory.find_first_of(".@"));
  }
  // Chinese is the one language that depends on the territory, so it is settled before the table
  // lookup; the "zh" entry there is not reached from here.
  if (code == "zh") {
    if (territory == "CN" || territory == "SG") return "ChineseSimplified";
    if (territory == "TW" || territory == "HK" || territory == "MO") return "ChineseTraditional";
    return "Chinese";
  }
  for (const Code& c : kCodes)
    if (c.code == code) return c.language;
  return "Unknown";
}

std::string_view SystemInfo::SystemLanguage() {
  {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.language.empty()) return s.language;
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable decides even when its language is not known: LC_ALL=C gives
    // "Unknown" although LANG may name Russian.
    if (value && value[0]) return LanguageFromLocale(value);
  }
  return "Unknown";
}

bool SystemInfo::SetSystemLanguage(std::string_view name) {
  std::string_view found;
  if (!name.empty()) {
    for (std::string_view l : kLanguages)
      if (l == name) found = l;
    if (found.empty()) return false;
  }
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.language = found;
  return true;
}

LocalDate SystemInfo::Today() {
  {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.date) return *s.date;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 mean January 2025.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool SystemInfo::SetDate(int year, int month, int day) {
  if (!DayExists(year, month, day)) return false;
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.date = LocalDate{year, month, day};
  return true;
}

void SystemInfo::ClearDate() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.date.reset();
}

std::optional<LocalDate> SystemInfo::ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Yields -1 unless digits fill the whole field: "2a" stops after the 2 and is rejected.
  // from_chars does accept a minus sign, but DayExists refuses values below 1, so "-5" as a day
  // fails too.
  const auto number = [&](size_t at, size_t length) -> int {
    int v = -1;
    const char* first = text.data() + at;
    const auto r = std::from_chars(first, first + length, v);
    return r.ec == std::errc{} && r.ptr == first + length ? v : -1;
  };
  const LocalDate date{number(0, 4), number(5, 2), number(8, 2)};
  // Catches what the shape cannot show: "2024-02-29" passes, "2023-02-29" gives nullopt.
  if (!DayExists(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

}  // namespace tb
