#include "platform/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {
constexpr std::string_view kFileName = "prefs.sqlite";
// `value` has no declared type, so ints stay ints and strings stay strings.
constexpr const char* kTableSql = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// Far above the largest value the game stores (the skin file's text, a few kilobytes).
constexpr int kMaxValueBytes = 16 << 20;

// Keys may be long or odd; log lines show a bounded, printable prefix.
std::string Printable(std::string_view key) {
  std::string out;
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and all turn
  // into '?'. A 70-byte key prints as 64 bytes plus "...".
  for (const char c : key.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  if (key.size() > 64) out += "...";
  return out;
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Resets the statement and clears its bindings when a call is done with it.
class Use {
 public:
  explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
  // Reset comes first because a statement stopped on a row still holds its read transaction open.
  // Clearing then drops the pointers BindText left to the caller's text.
  ~Use() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  sqlite3_stmt* operator*() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

// Binds text by pointer and length; never a null pointer, which SQLite would store as NULL.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the text must stay alive
  // until Use clears the bindings. The explicit length lets text contain NUL bytes.
  sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), sqlite3_uint64(text.size()), SQLITE_STATIC,
                      SQLITE_UTF8);
}

bool IsCorruption(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Present(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// <file>.corrupt-<n> for the first n under which none of the store's files is yet.
std::filesystem::path AsideName(const std::filesystem::path& file) {
  for (int n = 1;; ++n) {
    std::filesystem::path aside = file.string() + ".corrupt-" + std::to_string(n);
    if (!Present(aside) && !Present(aside.string() + "-wal") && !Present(aside.string() + "-journal")) return aside;
  }
}

// The store's files that are symbolic links are moved aside, with one error: SQLite would refuse
// to open through them, or create the file a dangling one names. A rename moves the link, not what
// it names. Without its own file the store starts fresh; with it, it opens as it was last synced.
void MoveLinksAside(const std::filesystem::path& file) {
  std::string moved;
  std::filesystem::path aside;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::filesystem::path path = file.string() + suffix;
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) continue;
    if (aside.empty()) aside = AsideName(file);
    const std::filesystem::path to = aside.string() + suffix;
    std::filesystem::rename(path, to, ec);
    if (ec) std::filesystem::remove(path, ec);
    moved += fmt::format("{}{} to {}", moved.empty() ? "" : ", ", path.filename().string(),
                         ec ? std::string("nowhere (removed)") : to.filename().string());
  }
  if (!moved.empty())
    log::Error("key-value store {}: the game follows no symbolic links inside its data folder; moved {}",
               file.string(), moved);
}
}  // namespace

struct KeyValueStore::Impl {
  std::filesystem::path file;
  sqlite3* db = nullptr;
  // Recursive: a transaction holds it while the writes inside it take it again.
  mutable std::recursive_mutex mutex;
  Statement get, set, remove, removeAll;
  // Open transactions (nested ones join the outermost), whether a write inside failed, and what
  // waits for their commit.
  int depth = 0;
  bool failed = false;
  std::vector<std::function<void()>> afterCommit;

  ~Impl() {
    // Statements first: a connection with live statements does not close.
    for (Statement* s : {&get, &set, &remove, &removeAll}) {
      sqlite3_finalize(s->stmt);
      // The Statement destructors run after this body; a null pointer makes their second finalize
      // a no-op.
      s->stmt = nullptr;
    }
    sqlite3_close_v2(db);
  }

  // sqlite3_open_v2 leaves db null when it cannot allocate the connection, so there is no handle
  // to ask for a message.
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // SQLite result code of the first failing step, 0 on success; error text in outError.
  int Setup(std::string& outError) {
    const bool memory = file == ":memory:";
    // No symbolic link is followed, for the database nor its journals.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return outError = Error(), rc;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // A store may come from elsewhere (a replay carries one): SQLite's settings for database
    // files it cannot trust. The schema may not write through the file's own definitions, and a
    // damaged page is found when it is read.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    const auto exec = [&](const char* sql) {
      char* message = nullptr;
      const int r = sqlite3_exec(db, sql, nullptr, nullptr, &message);
      if (r != SQLITE_OK) outError = message ? message : Error();
      sqlite3_free(message);
      return r;
    };
    // The first statement reads the file header: a file that is not a database fails here.
    if (!memory && (rc = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return rc;
    if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return rc;
    // quick_check reads every page: a store is a few kilobytes.
    std::string check;
    {
      sqlite3_stmt* stmt = nullptr;
      rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
      if (rc != SQLITE_OK) return outError = Error(), rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (const auto* text = sqlite3_column_text(stmt, 0)) check += reinterpret_cast<const char*>(text);
      }
      sqlite3_finalize(stmt);
      if (rc != SQLITE_DONE) return outError = Error(), rc;
      if (check != "ok") return outError = "integrity check failed: " + check.substr(0, 200), SQLITE_CORRUPT;
    }
    if ((rc = exec("PRAGMA cell_size_check=ON")) != SQLITE_OK) return rc;
    // Only our one table: triggers, views or another table of that name would run or answer in
    // its place.
    {
      sqlite3_stmt* stmt = nullptr;
      rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &stmt, nullptr);
      if (rc != SQLITE_OK) return outError = Error(), rc;
      std::string stranger;
      bool ours = false;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW && stranger.empty()) {
        const auto text = [&](int column) {
          const auto* t = sqlite3_column_text(stmt, column);
          return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        ours = text(0) == "table" && text(1) == "prefs" && text(2) == kTableSql;
        if (!ours) stranger = text(0) + " '" + Printable(text(1)) + "'";
      }
      sqlite3_finalize(stmt);
      if (!stranger.empty()) return outError = "not a key-value store of this game (it holds " + stranger + ")", SQLITE_CORRUPT;
      if (rc != SQLITE_DONE) return outError = Error(), rc;
      // IF NOT EXISTS: another process may have made it since.
      const std::string create = std::string("CREATE TABLE IF NOT EXISTS") + (kTableSql + std::strlen("CREATE TABLE"));
      if (!ours && (rc = exec(create.c_str())) != SQLITE_OK) return rc;
    }
    const std::pair<Statement*, const char*> statements[] = {
        {&get, "SELECT value FROM prefs WHERE key = ?1"},
        {&set, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&remove, "DELETE FROM prefs WHERE key = ?1"},
        {&removeAll, "DELETE FROM prefs"},
    };
    for (const auto& [statement, sql] : statements) {
      rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement->stmt, nullptr);
      // A prefs table of another shape: not a store of ours.
      if (rc != SQLITE_OK) return outError = Error(), (rc & 0xFF) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
    }
    return SQLITE_OK;
  }

  bool Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    log::Error("key-value store {}: cannot {} '{}': {}", file.string(), what, Printable(key), Error());
    if (depth > 0) failed = true;
    return false;
  }

  bool Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
      log::Error("key-value store {}: {} failed: {}", file.string(), sql, message ? message : Error().c_str());
    sqlite3_free(message);
    return rc == SQLITE_OK;
  }

  void Begin() {
    std::lock_guard lock(mutex);
    if (depth++ > 0) return;
    failed = !Exec("BEGIN IMMEDIATE");
    afterCommit.clear();
  }

  // Ends one level; the outermost commits when asked to and nothing failed, else rolls back.
  bool End(bool commit) {
    std::vector<std::function<void()>> actions;
    bool ok;
    {
      std::lock_guard lock(mutex);
      if (!commit) failed = true;
      if (--depth > 0) return !failed;
      ok = !failed && Exec("COMMIT");
      // A failed COMMIT may leave the transaction open; ROLLBACK closes it either way.
      if (!ok && !sqlite3_get_autocommit(db)) Exec("ROLLBACK");
      if (!ok && commit) log::Error("key-value store {}: a transaction was rolled back", file.string());
      failed = false;
      actions.swap(afterCommit);
    }
    if (ok)
      for (const auto& action : actions) action();
    return ok;
  }

  // Inside a transaction that has already failed (its BEGIN or an earlier write), nothing more
  // is tried: without a BEGIN a write would reach the disk alone.
  bool Doomed() const { return depth > 0 && failed; }

  bool Write(std::string_view key, const auto& bindValue) {
    std::lock_guard lock(mutex);
    if (Doomed()) return false;
    Use use(set.stmt);
    BindText(*use, 1, key);
    bindValue(*use);
    return Run(*use, "write", key);
  }
};

KeyValueStore::Transaction::Transaction(KeyValueStore& store) : store_(&store) {
  store_->impl_->mutex.lock();
  store_->impl_->Begin();
}

KeyValueStore::Transaction::~Transaction() {
  if (!done_) store_->impl_->End(false);
  store_->impl_->mutex.unlock();
}

bool KeyValueStore::Transaction::Commit() {
  if (done_) return false;
  done_ = true;
  return store_->impl_->End(true);
}

void KeyValueStore::AfterCommit(std::function<void()> action) {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->depth > 0) {
      impl_->afterCommit.push_back(std::move(action));
      return;
    }
  }
  action();
}

bool KeyValueStore::InTransaction() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->depth > 0;
}

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeyValueStore::~KeyValueStore() = default;

Result<std::unique_ptr<KeyValueStore>> KeyValueStore::Open(const std::filesystem::path& file) {
  if (file != ":memory:") MoveLinksAside(file);
  auto impl = std::make_unique<Impl>();
  impl->file = file;
  std::string error;
  int rc = impl->Setup(error);
  if (rc == SQLITE_OK) return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
  if (!IsCorruption(rc) || file == ":memory:")
    return Fail("cannot open the key-value store {}: {}", file.string(), error);

  impl.reset();  // closes the file before it moves
  std::error_code ec;
  const std::filesystem::path aside = AsideName(file);
  std::filesystem::rename(file, aside, ec);
  if (ec)
    return Fail("the key-value store {} is damaged ({}) and cannot be moved aside: {}", file.string(), error,
                ec.message());
  // The journal belongs to the damaged file; the shared-memory index is rebuilt on open.
  const std::filesystem::path wal = file.string() + "-wal";
  if (Present(wal)) std::filesystem::rename(wal, aside.string() + "-wal", ec);
  std::filesystem::remove(file.string() + "-shm", ec);
  log::Error("the key-value store {} is damaged ({}); moved it to {} and started a fresh one", file.string(), error,
             aside.string());

  impl = std::make_unique<Impl>();
  impl->file = file;
  if ((rc = impl->Setup(error)) != SQLITE_OK)
    return Fail("cannot open a fresh key-value store {}: {}", file.string(), error);
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

namespace {
std::mutex gInstanceMutex;
std::unique_ptr<KeyValueStore> gInstance;
}  // namespace

KeyValueStore& KeyValueStore::Instance() {
  // Held while the store opens, so two threads asking at once cannot both open it.
  std::lock_guard lock(gInstanceMutex);
  if (!gInstance) {
    const std::filesystem::path file = Paths::DataDir() / kFileName;
    auto opened = Open(file);
    if (!opened) {
      log::Error("{}; settings are kept in memory only for this run", opened.error());
      opened = Open(":memory:");
    }
    gInstance = std::move(opened.value());
  }
  return *gInstance;
}

void KeyValueStore::CloseInstance() {
  std::lock_guard lock(gInstanceMutex);
  gInstance.reset();
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  Use use(impl_->get.stmt);
  BindText(*use, 1, key);
  // The type is checked first because SQLite would convert on reading: the string "12" would
  // otherwise come back as the int 12.
  if (sqlite3_step(*use) != SQLITE_ROW || sqlite3_column_type(*use, 0) != SQLITE_INTEGER) return defaultValue;
  const sqlite3_int64 v = sqlite3_column_int64(*use, 0);
  // SQLite integers have 64 bits; a stored 2147483648 does not fit an int and gives the default,
  // not a wrapped value.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
  return int(v);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  Use use(impl_->get.stmt);
  BindText(*use, 1, key);
  if (sqlite3_step(*use) != SQLITE_ROW || sqlite3_column_type(*use, 0) != SQLITE_TEXT)
    return std::string(defaultValue);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(*use, 0));
  // Copies by byte count, so embedded NUL bytes survive. The copy is made before Use resets the
  // statement, which invalidates the text pointer.
  return std::string(text, size_t(sqlite3_column_bytes(*use, 0)));
}

int KeyValueStore::GetIntInRange(std::string_view key, int defaultValue, int min, int max) const {
  std::string shown;
  long long number = 0;
  bool isNumber = false;
  {
    std::lock_guard lock(impl_->mutex);
    Use use(impl_->get.stmt);
    BindText(*use, 1, key);
    if (sqlite3_step(*use) != SQLITE_ROW) return defaultValue;
    switch (sqlite3_column_type(*use, 0)) {
      case SQLITE_INTEGER:
        number = sqlite3_column_int64(*use, 0);
        if (number >= min && number <= max) return int(number);
        isNumber = true;
        shown = std::to_string(number);
        break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(*use, 0));
        const std::string_view value(text, size_t(sqlite3_column_bytes(*use, 0)));
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        isNumber = ec == std::errc() && end == value.data() + value.size() && !value.empty();
        shown = "the text \"" + Printable(value) + "\"";
        break;
      }
      case SQLITE_FLOAT: shown = "the real number " + std::to_string(sqlite3_column_double(*use, 0)); break;
      case SQLITE_BLOB: shown = "a blob"; break;
      default: shown = "NULL"; break;
    }
  }
  const int used = isNumber ? int(std::clamp<long long>(number, min, max)) : defaultValue;
  log::Warning("key-value store {}: '{}' holds {}, not a whole number from {} to {}; {} is used instead",
               impl_->file.string(), Printable(key), shown, min, max, used);
  return used;
}

bool KeyValueStore::HasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  Use use(impl_->get.stmt);
  BindText(*use, 1, key);
  // Any row counts, whatever type its value has, so a key can exist while GetInt still returns its
  // default.
  return sqlite3_step(*use) == SQLITE_ROW;
}

bool KeyValueStore::SetInt(std::string_view key, int value) {
  return impl_->Write(key, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); });
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
  return impl_->Write(key, [value](sqlite3_stmt* s) { BindText(s, 2, value); });
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->Doomed()) return false;
  Use use(impl_->remove.stmt);
  BindText(*use, 1, key);
  return impl_->Run(*use, "delete", key);
}

bool KeyValueStore::DeleteAll() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->Doomed()) return false;
  Use use(impl_->removeAll.stmt);
  return impl_->Run(*use, "delete", "all keys");
}

const std::filesystem::path& KeyValueStore::file() const { return impl_->file; }

}  // namespace tb
