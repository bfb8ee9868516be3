#pragma once
// Class-wide access to the language table and the chosen language.
//
// The table "language_data.json" is a JSON object with one section per language, named as the
// system languages are ("English", "Russian", ...); each section maps keys to strings, or to an
// object of child keys (the two-level lookup). It lives in the read-only assets folder; every
// lookup first refreshes the copy in the persistent data folder from it (written only when the
// bytes differ) and then reads that copy. The parsed copy is kept until its bytes change, so a
// lookup costs two file reads and no parse in the steady state. The chosen language is the
// persistent string "lang".
//
// Main thread only. A table that cannot be copied leaves the last persistent copy in use; one
// that cannot be read or parsed reads as missing everywhere; each such failure is logged once
// until it changes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"

namespace tb {

class Language {
 public:
  static constexpr std::string_view jsonFileName = "language_data.json";
  // Persistent key of the chosen language.
  static constexpr std::string_view kLanguageKey = "lang";

  // The active languages (system language names), set by LanguageConfiguration.
  static void SetActiveLanguagesList(std::vector<std::string> activeLanguagesList);
  static const std::vector<std::string>& GetActiveLanguagesList();

  // The stored language name; empty when none was stored.
  static std::string GetLanguage();
  static void SetLanguage(std::string_view lang);

  // Copies file from the read-only assets folder to the persistent data folder, replacing the
  // earlier copy. A file that cannot be read there, or a name that would leave the folder,
  // changes nothing (a warning is logged).
  static void Request(std::string_view file);

  // The string under key in the chosen language's section; nullopt when the section, the key
  // or a string value is missing.
  static std::optional<std::string> LoadJson(std::string_view key);
  // The string under childKey inside the object under key.
  static std::optional<std::string> LoadJson(std::string_view key, std::string_view childKey);
  // The chosen language has a non-empty string for key.
  static bool HasValue(std::string_view key);

  // Editing aids on the read-only table itself (the assets folder is writable while editing):
  // Every key of every active language's section, each once, in first-seen order.
  static std::vector<std::string> GetAllKeys();
  static std::optional<std::string> GetKeyValue(std::string_view systemLanguage, std::string_view key);
  // Set or remove one value and rewrite the table (indented, atomically). A table that is there
  // but cannot be parsed is not touched: the error says why.
  static Result<void> Add(std::string_view systemLanguage, std::string_view key, std::string_view value);
  static Result<void> Remove(std::string_view systemLanguage, std::string_view key);
  // Overwrites the table with "{}".
  static Result<void> ClearLanguageData();

  // Forgets the parsed copy and the active list (tests that change folders).
  static void ResetForTests();
};

}  // namespace tb
