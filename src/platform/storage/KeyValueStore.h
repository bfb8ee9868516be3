#pragma once
// The persistent key-value store: ints and strings under string keys, kept in one SQLite table
// (WAL journal). Every write is its own transaction and is on disk when the call returns.
// Keys and values are bound as parameters, never spliced into SQL, so any text is safe.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/json/Result.h"

namespace tb {

class KeyValueStore {
 public:
  // Opens (or creates) the store in file; its folder must exist. A file that is not a healthy
  // store is moved aside to <file>.corrupt-<n>, with one error logged, and a fresh store is
  // started. Fails when no store can be opened there (e.g. the folder is not writable).
  static Result<std::unique_ptr<KeyValueStore>> Open(const std::filesystem::path& file);
  // The process-wide store, Paths::DataDir()/prefs.sqlite, opened on first use. If that fails,
  // one error is logged and a store in memory stands in, so the game runs on without saving.
  // Do not keep the reference across CloseInstance().
  static KeyValueStore& Instance();
  // Closes the process-wide store; the next Instance() opens it again in the data folder of that
  // moment.
  static void CloseInstance();

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The stored int, or defaultValue when the key is absent or holds a string.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  // The stored string, or defaultValue when the key is absent or holds an int.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;

  // Each returns false, with an error logged, when the write did not reach the disk.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // The database file (":memory:" for the stand-in).
  const std::filesystem::path& file() const;

 private:
  struct Impl;
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tb
