#pragma once
// The persistent key-value store: ints and strings under string keys, kept in one SQLite table
// (WAL journal). A write outside a Transaction is its own transaction and is on disk when the
// call returns; writes inside one reach the disk together when it commits, or not at all.
// Keys and values are bound as parameters, never spliced into SQL, so any text is safe.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

  // Several writes as one step: after a crash at any instant the store holds all of them or none.
  // The writes made through the store while the object lives are committed by Commit(); a
  // transaction destroyed without Commit(), or in which a write failed, is rolled back. A
  // transaction begun while another is open joins it, and only the outermost one commits.
  // The store is held for this thread while the transaction lives.
  class Transaction {
   public:
    explicit Transaction(KeyValueStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // False, with an error logged, when the writes did not all reach the disk (an inner
    // transaction reports the writes so far). Calling it again does nothing and returns false.
    bool Commit();

   private:
    KeyValueStore* store_;
    bool done_ = false;
  };
  // Runs action once the writes made so far are on disk: at once outside a transaction, after
  // the outermost commit inside one (never, if it rolls back). For files that follow the store.
  void AfterCommit(std::function<void()> action);
  bool InTransaction() const;

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The stored int, or defaultValue when the key is absent or holds a string.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  // The stored string, or defaultValue when the key is absent or holds an int.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;
  // The stored int when it lies in min..max. Anything else logs one warning naming the key, the
  // stored value and the value used instead: an int out of range (64-bit ones too) gives the
  // nearest end of the range, a string holding a whole decimal number that number (clamped
  // the same way), any other value defaultValue. An absent key gives defaultValue without a
  // warning. The store is not changed.
  int GetIntInRange(std::string_view key, int defaultValue, int min, int max) const;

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
