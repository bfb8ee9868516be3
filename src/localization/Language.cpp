/*
 * Answers text lookups in the chosen language's section and edits the source table. A lookup goes
 * through Table, which has Request refresh the persistent copy, reads it and reparses only changed
 * bytes; LoadJson then picks the section named by the stored language. GetAllKeys, GetKeyValue,
 * Add and Remove bypass that copy and parse the assets file on each call, so an edit reaches
 * LoadJson through the next refresh. The parsed copy, the active list and the last reported errors
 * share one State, without locking.
 */
#include "localization/Language.h"

#include <algorithm>

#include "platform/json/JsonValue.h"
#include "platform/log/Log.h"
#include "platform/object/SessionStatics.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {
namespace {

struct State {
  std::vector<std::string> activeLanguages;
  // The persistent copy's bytes as last parsed, and the result.
  std::optional<std::string> parsedBytes;
  JsonValue parsed;
  bool parsedOk = false;
  // The last failure reported, so a lasting fault is logged once.
  std::string lastCopyError;
  std::string lastReadError;
};
State& S() {
  static State s;
  return s;
}
const bool kStateReset = AddSessionStaticReset([] { S() = State{}; });

// An empty error means success: it logs nothing but clears last, so a fault that comes back is
// logged again. The calls A, A, empty, A log A twice.
void ReportOnce(std::string& last, const std::string& error, bool asError) {
  if (error == last) return;
  last = error;
  if (error.empty()) return;
  if (asError) log::Error("{}", error);
  else log::Warning("{}", error);
}

// The refreshed persistent copy, parsed; null when it cannot be read or parsed.
const JsonValue* Table() {
  State& s = S();
  Language::Request(Language::jsonFileName);
  Result<std::string> bytes = ReadDataFile(Language::jsonFileName);
  if (!bytes) {
    ReportOnce(s.lastReadError, fmt::format("Language table: {}", bytes.error()), true);
    return nullptr;
  }
  if (!s.parsedBytes || *s.parsedBytes != *bytes) {
    Result<JsonValue> doc = ParseJsonDocument(*bytes);
    // The bytes are kept even when the parse fails, so a broken table is parsed once and not on
    // every lookup; parsedOk then keeps the result null until the bytes change.
    s.parsedBytes = std::move(*bytes);
    s.parsedOk = doc.ok() && doc->IsObject();
    s.parsed = s.parsedOk ? std::move(*doc) : JsonValue();
    if (!s.parsedOk)
      ReportOnce(s.lastReadError,
                 fmt::format("Language table {}: {}", Language::jsonFileName,
                             doc.ok() ? "the table is not a JSON object" : doc.error()),
                 true);
    else
      ReportOnce(s.lastReadError, {}, true);
  }
  // The pointer leads into the shared state, whose content the next reparse or reset replaces, so
  // callers copy the text out at once.
  return s.parsedOk ? &s.parsed : nullptr;
}

std::optional<std::string> TextOf(const JsonValue& value) {
  // A value that is not a string gives nullopt, but an empty string counts as text; HasValue and
  // DisplayName filter that case themselves.
  if (auto text = value.GetString()) return std::string(*text);
  return std::nullopt;
}

// The read-only table for editing: an empty object when there is none yet.
Result<JsonValue> ReadSourceTable() {
  Result<std::filesystem::path> path = StreamingFilePath(Language::jsonFileName);
  if (!path) return Failure{path.error()};
  std::error_code ec;
  // A missing file reads as an empty table, which lets Add create the first one. Content that does
  // not parse is an error instead, so Add and Remove stop before writing over it.
  if (!std::filesystem::exists(*path, ec)) return JsonValue::MakeObject();
  Result<std::string> bytes = ReadTextFile(*path);
  if (!bytes) return Failure{bytes.error()};
  Result<JsonValue> doc = ParseJsonDocument(*bytes);
  if (!doc) return Fail("{}: {}", path->string(), doc.error());
  if (!doc->IsObject()) return Fail("{}: the table is not a JSON object", path->string());
  return doc;
}

Result<void> WriteSourceTable(const JsonValue& table) {
  Result<std::filesystem::path> path = StreamingFilePath(Language::jsonFileName);
  if (!path) return Failure{path.error()};
  Result<std::string> text = WriteJsonDocument(table, 2);
  if (!text) return Failure{text.error()};
  text->push_back('\n');
  return WriteFileAtomic(*path, *text);
}

}  // namespace

void Language::SetActiveLanguagesList(std::vector<std::string> activeLanguagesList) {
  S().activeLanguages = std::move(activeLanguagesList);
}

// The reference points into the session state, so a caller that keeps the list across a later set
// or reset needs its own copy.
const std::vector<std::string>& Language::GetActiveLanguagesList() { return S().activeLanguages; }

std::string Language::GetLanguage() { return KeyValueStore::Instance().GetString(kLanguageKey, ""); }

void Language::SetLanguage(std::string_view lang) { KeyValueStore::Instance().SetString(kLanguageKey, lang); }

void Language::Request(std::string_view file) {
  State& s = S();
  Result<std::string> source = ReadStreamingFile(file);
  if (!source) {
    ReportOnce(s.lastCopyError, fmt::format("Language table not copied, the last copy stays in use: {}", source.error()),
               false);
    return;
  }
  Result<std::string> copy = ReadDataFile(file);
  // Equal bytes end the call before the write, so repeated lookups leave the file alone. A copy
  // that is missing or cannot be read falls through and is written anew.
  if (copy && *copy == *source) {
    ReportOnce(s.lastCopyError, {}, false);
    return;
  }
  Result<void> written = WriteDataFile(file, *source);
  ReportOnce(s.lastCopyError,
             written ? std::string() : fmt::format("Language table not copied: {}", written.error()), false);
}

std::optional<std::string> Language::LoadJson(std::string_view key) {
  const JsonValue* table = Table();
  if (!table) return std::nullopt;
  return TextOf((*table)[GetLanguage()][key]);
}

std::optional<std::string> Language::LoadJson(std::string_view key, std::string_view childKey) {
  const JsonValue* table = Table();
  if (!table) return std::nullopt;
  return TextOf((*table)[GetLanguage()][key][childKey]);
}

bool Language::HasValue(std::string_view key) {
  const std::optional<std::string> value = LoadJson(key);
  return value && !value->empty();
}

std::vector<std::string> Language::GetAllKeys() {
  std::vector<std::string> keys;
  Result<JsonValue> table = ReadSourceTable();
  if (!table) {
    log::Error("Language table: {}", table.error());
    return keys;
  }
  // The linear search keeps first-seen order: sections with keys a, b and then b, c give a, b, c.
  for (const std::string& language : GetActiveLanguagesList())
    for (const JsonMember& member : (*table)[language].members())
      if (std::find(keys.begin(), keys.end(), member.name) == keys.end()) keys.push_back(member.name);
  return keys;
}

std::optional<std::string> Language::GetKeyValue(std::string_view systemLanguage, std::string_view key) {
  Result<JsonValue> table = ReadSourceTable();
  if (!table) {
    log::Error("Language table: {}", table.error());
    return std::nullopt;
  }
  return TextOf((*table)[systemLanguage][key]);
}

Result<void> Language::Add(std::string_view systemLanguage, std::string_view key, std::string_view value) {
  Result<JsonValue> table = ReadSourceTable();
  if (!table) return Failure{table.error()};
  JsonValue* section = table->Find(systemLanguage);
  // A section that is missing or not an object is replaced by a new one: adding key "ok" with
  // value "Gut" for "German" to an empty table writes {"German": {"ok": "Gut"}}.
  if (!section || !section->IsObject()) section = &table->Set(systemLanguage, JsonValue::MakeObject());
  section->Set(key, JsonValue::FromString(std::string(value)));
  return WriteSourceTable(*table);
}

Result<void> Language::Remove(std::string_view systemLanguage, std::string_view key) {
  Result<JsonValue> table = ReadSourceTable();
  if (!table) return Failure{table.error()};
  JsonValue* section = table->Find(systemLanguage);
  // Having nothing to remove counts as success and leaves the file unwritten.
  if (!section || !section->Remove(key)) return {};
  return WriteSourceTable(*table);
}

Result<void> Language::ClearLanguageData() {
  Result<std::filesystem::path> path = StreamingFilePath(jsonFileName);
  if (!path) return Failure{path.error()};
  // The old content is not parsed first, so this also resets a table that Add and Remove reject.
  return WriteFileAtomic(*path, "{}");
}

void Language::ResetForTests() { S() = State{}; }

}  // namespace tb
