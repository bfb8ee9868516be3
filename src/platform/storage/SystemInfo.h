#pragma once
// Facts about the device the game asks for: product name, system language, local date.
// The command line may fix the language (--system-language) and the date (--date).
#include <optional>
#include <span>
#include <string_view>

namespace tb {

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const LocalDate&) const = default;
};

class SystemInfo {
 public:
  // "TankBattle".
  static std::string_view ProductName();

  // The system languages by name, in enumeration order: "Afrikaans" (0) ... "Unknown" (43).
  static std::span<const std::string_view> LanguageNames();
  // The SetSystemLanguage name, else the language of the locale (LC_ALL, else LC_MESSAGES, else
  // LANG: the first that is set and not empty); "Unknown" when it names none of ours.
  static std::string_view SystemLanguage();
  // Fixes the system language; false (and no change) for a name not in LanguageNames().
  // An empty name returns to the locale.
  static bool SetSystemLanguage(std::string_view name);
  // "ru_RU.UTF-8" -> "Russian", "zh_TW" -> "ChineseTraditional", "C" -> "Unknown".
  static std::string_view LanguageFromLocale(std::string_view locale);

  // The SetDate date, else today on the local clock.
  static LocalDate Today();
  // False (and no change) for a day that does not exist.
  static bool SetDate(int year, int month, int day);
  static void ClearDate();
  // "YYYY-MM-DD" with a day that exists; nullopt otherwise.
  static std::optional<LocalDate> ParseDate(std::string_view text);
};

}  // namespace tb
