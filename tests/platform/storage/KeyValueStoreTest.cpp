/*
 * Checks the SQLite-backed key-value store through its own calls and, where the state on disk
 * matters, from outside: a second SQLite connection, a forked process that exits or is killed, or
 * the raw bytes of the file. Each test has its own temporary folder, and data that must be durable
 * is read back through a newly opened store. Tests that provoke errors hold a QuietLog, which
 * keeps them off stderr and lets the test check the messages. The log echo, the data folder and
 * the store behind Instance are shared by the whole process, so whoever changes them puts them
 * back.
 */
#include "platform/storage/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"
#include "platform/storage/StorageTestUtil.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// Records a test failure but cannot end the calling test, so it returns null on error; callers
// stop with ASSERT_TRUE before using the pointer. The caller owns the store, and destroying it
// closes the file.
std::unique_ptr<KeyValueStore> OpenAt(const fs::path& file) {
  auto r = KeyValueStore::Open(file);
  EXPECT_TRUE(r) << r.error();
  return r ? std::move(r.value()) : nullptr;
}

// Silences the echo of provoked errors and collects them.
struct QuietLog {
  QuietLog() { log::SetEchoToStderr(false); }
  // Turns the echo on whatever it was before, so these objects should not be nested: the end of
  // the inner one would end the silence of the outer.
  ~QuietLog() { log::SetEchoToStderr(true); }
  // Tests count on this holding only what was logged since its own construction, which is why
  // loops make a new QuietLog for each case.
  log::Capture capture;
};

TEST(KeyValueStore, IntsAndStringsWithDefaults) {
  test::TempDir dir;
  auto store = OpenAt(dir / "prefs.sqlite");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("playerMoney", -1), -1);
  EXPECT_EQ(store->GetString("lang", "none"), "none");
  // Reading with a default does not store that default.
  EXPECT_FALSE(store->HasKey("playerMoney"));

  EXPECT_TRUE(store->SetInt("playerMoney", 1500));
  EXPECT_TRUE(store->SetString("lang", "Russian"));
  EXPECT_TRUE(store->SetString("empty", ""));
  EXPECT_EQ(store->GetInt("playerMoney", -1), 1500);
  EXPECT_EQ(store->GetString("lang"), "Russian");
  // An empty string is a stored value, not an absent one: the key exists and the default is not
  // used.
  EXPECT_TRUE(store->HasKey("empty"));
  EXPECT_EQ(store->GetString("empty", "default"), "");

  EXPECT_TRUE(store->SetInt("playerMoney", std::numeric_limits<int>::min()));
  EXPECT_EQ(store->GetInt("playerMoney"), std::numeric_limits<int>::min());
  EXPECT_TRUE(store->SetInt("playerMoney", std::numeric_limits<int>::max()));
  EXPECT_EQ(store->GetInt("playerMoney"), std::numeric_limits<int>::max());

  // A key holds one kind at a time; reading the other kind gives the default.
  EXPECT_TRUE(store->SetString("playerMoney", "123"));
  // The text "123" is not parsed here and 7 comes back; GetIntInRange, by contrast, does accept
  // numeric text.
  EXPECT_EQ(store->GetInt("playerMoney", 7), 7);
  EXPECT_EQ(store->GetString("playerMoney"), "123");
  EXPECT_TRUE(store->SetInt("lang", 5));
  EXPECT_EQ(store->GetString("lang", "x"), "x");

  EXPECT_TRUE(store->DeleteKey("lang"));
  EXPECT_TRUE(store->DeleteKey("lang"));  // deleting an absent key is fine
  EXPECT_FALSE(store->HasKey("lang"));
  EXPECT_TRUE(store->HasKey("playerMoney"));
  EXPECT_TRUE(store->DeleteAll());
  EXPECT_FALSE(store->HasKey("playerMoney"));
  EXPECT_FALSE(store->HasKey("empty"));
}

TEST(KeyValueStore, HostileKeysAndValuesAreStoredVerbatim) {
  test::TempDir dir;
  auto store = OpenAt(dir / "prefs.sqlite");
  ASSERT_TRUE(store);
  std::string binaryish;
  // Every byte value but NUL, so the string is not valid UTF-8 and must come back byte for byte.
  for (int c = 1; c < 256; ++c) binaryish += char(c);
  const std::string texts[] = {
      "'",
      "\"",
      "'; DROP TABLE prefs; --",
      "\"); DELETE FROM prefs; --",
      "Robert'); DROP TABLE Students;--",
      "%s%n%x ? ?1 :name @x $y",
      "TankBattle.layoutsetup.default",
      "ключ — 键 — 🔑",
      binaryish,
      "",
      std::string(1 << 20, 'v') + "end",  // 1 MB
  };
  for (size_t i = 0; i < std::size(texts); ++i) {
    // Each text is used as a key and, mirrored, as a value: of the 11 texts, number i holds number
    // 10 - i. So "'" holds the 1 MB text, the 1 MB key holds "'", and the empty key holds a double
    // quote.
    ASSERT_TRUE(store->SetString(texts[i], texts[std::size(texts) - 1 - i])) << i;
    // The suffix keeps the int under a key of its own; under the same key it would replace the
    // string, since a key holds one kind at a time.
    ASSERT_TRUE(store->SetInt(texts[i] + "#int", int(i)));
  }
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(store->GetString(texts[i]), texts[std::size(texts) - 1 - i]) << i;
    EXPECT_EQ(store->GetInt(texts[i] + "#int", -1), int(i)) << i;
  }
  // Closes the first store, so the values below come from the file.
  store.reset();
  store = OpenAt(dir / "prefs.sqlite");
  ASSERT_TRUE(store);
  // This key is text 2, so its value is text 10 - 2 = 8, the string of all byte values.
  EXPECT_EQ(store->GetString("'; DROP TABLE prefs; --"), texts[std::size(texts) - 3]);
  EXPECT_EQ(store->GetString(std::string(1 << 20, 'v') + "end"), "'");
}

TEST(KeyValueStore, SurvivesReopening) {
  test::TempDir dir;
  {
    // The inner scope closes this store before the second one opens the same file.
    auto store = OpenAt(dir / "prefs.sqlite");
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->SetInt("firstSave", 1));
    EXPECT_TRUE(store->SetString("lang", "German"));
  }
  auto store = OpenAt(dir / "prefs.sqlite");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("firstSave", -1), 1);
  EXPECT_EQ(store->GetString("lang"), "German");
}

// Another process writes and ends without closing the store; its writes are there.
TEST(KeyValueStore, WritesOfAProcessThatExitedAreKept) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  {
    // Closed again before the fork, because an open SQLite connection must not be carried into a
    // child process. The child opens its own.
    auto store = OpenAt(file);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetInt("before", 1));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto opened = KeyValueStore::Open(file);
    // Exit code 2 means the store did not open, 1 that a write was refused.
    if (!opened) _exit(2);
    KeyValueStore& store = **opened;
    const bool ok = store.SetInt("playerMoney", 4242) && store.SetString("lang", "Polish") && store.DeleteKey("before");
    _exit(ok ? 0 : 1);  // no close, no checkpoint
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  auto store = OpenAt(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("playerMoney"), 4242);
  EXPECT_EQ(store->GetString("lang"), "Polish");
  EXPECT_FALSE(store->HasKey("before"));
}

TEST(KeyValueStore, ATransactionCommitsAllItsWritesOrNone) {
  test::TempDir dir;
  auto store = OpenAt(dir / "prefs.sqlite");
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->SetInt("DRC", 7));
  {
    KeyValueStore::Transaction tx(*store);
    EXPECT_TRUE(store->InTransaction());
    // One key that exists and one that is new: the rollback has to bring back 7 for the first and
    // remove the second.
    store->SetInt("DRC", 0);
    store->SetInt("BUTTON_SATAGE1", 0);
  }  // no Commit: rolled back
  EXPECT_FALSE(store->InTransaction());
  EXPECT_EQ(store->GetInt("DRC"), 7);
  EXPECT_FALSE(store->HasKey("BUTTON_SATAGE1"));

  int ran = 0;
  {
    KeyValueStore::Transaction outer(*store);
    store->SetInt("DRC", 1);
    // The action reads both keys when it runs, so 1 * 10 + 1 = 11 shows that it ran after both
    // writes. Had it run at registration, the second key would not have been there yet.
    store->AfterCommit([&] { ran = store->GetInt("DRC") * 10 + store->GetInt("BUTTON_SATAGE1"); });
    {
      KeyValueStore::Transaction inner(*store);  // joins the outer one
      store->SetInt("BUTTON_SATAGE1", 1);
      // Reports success although nothing is final yet; the outer transaction still decides.
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(ran, 0) << "waits for the outermost commit";
    EXPECT_TRUE(outer.Commit());
    // A transaction commits once; a second call returns false.
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_EQ(ran, 11);
  // A separate connection sees only committed data, so this shows that both writes reached the
  // file while the first store is still open.
  auto reopened = OpenAt(dir / "prefs.sqlite");
  EXPECT_EQ(reopened->GetInt("DRC"), 1);
  EXPECT_EQ(reopened->GetInt("BUTTON_SATAGE1"), 1);

  // An inner transaction left without Commit undoes the outer one too; its actions never run.
  ran = 0;
  {
    KeyValueStore::Transaction outer(*store);
    store->SetInt("DRC", 2);
    store->AfterCommit([&] { ran = 1; });
    { KeyValueStore::Transaction inner(*store); }
    QuietLog quiet;
    // Refused because the inner transaction ended without Commit. The 2 is undone, and DRC keeps
    // the 1 committed earlier.
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(store->GetInt("DRC"), 1);
  store->AfterCommit([&] { ran = 2; });
  EXPECT_EQ(ran, 2) << "outside a transaction the action runs at once";
}

// Another writer holds the store past the busy timeout: the transaction cannot begin, and its
// writes are refused rather than made one by one.
TEST(KeyValueStore, ATransactionThatCannotBeginWritesNothing) {
  test::TempDir dir;
  auto store = OpenAt(dir / "prefs.sqlite");
  ASSERT_TRUE(store);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would put it off until the first write
  // and leave the store free to begin its own transaction.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    QuietLog quiet;
    // A constructor has no result to return, so the failed begin shows in the refused writes and
    // in Commit returning false.
    KeyValueStore::Transaction tx(*store);
    EXPECT_FALSE(store->SetInt("DRC", 0));
    EXPECT_FALSE(store->DeleteKey("BUTTON_SATAGE1"));
    EXPECT_FALSE(tx.Commit());
    EXPECT_GE(quiet.capture.Count(log::Level::Error), 1);
  }
  // The lock has to go before the last write below can succeed.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_FALSE(store->HasKey("DRC"));
  EXPECT_TRUE(store->SetInt("DRC", 1)) << "the store works on afterwards";
}

// A process killed inside a transaction leaves none of its writes; one killed right after the
// commit leaves all of them.
TEST(KeyValueStore, AKillInsideATransactionKeepsNoneOfItsWrites) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    {
      auto store = OpenAt(file);
      // Starting values that the child never writes, 7 and 1, so the old state, the new state and
      // a half-done one can all be told apart.
      ASSERT_TRUE(store->SetInt("DRC", 7) && store->SetInt("BUTTON_SATAGE3", 1));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto opened = KeyValueStore::Open(file);
      if (!opened) _exit(2);
      KeyValueStore& store = **opened;
      KeyValueStore::Transaction tx(store);
      // DRC passes through 0 on its way to 1. That 0 must not be seen in either case: the result
      // is 7 and 1 without the commit, 1 and 0 with it.
      store.SetInt("DRC", 0);
      store.SetInt("BUTTON_SATAGE3", 0);
      store.SetInt("DRC", 1);
      // SIGKILL below cannot be caught and runs no destructors, so the uncommitted writes are not
      // undone by the Transaction object; they must be absent when the file is opened again.
      if (commit && !tx.Commit()) _exit(1);
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Also catches the child's early exits: a failed open or commit ends it normally, not by a
    // signal.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto store = OpenAt(file);
    EXPECT_EQ(store->GetInt("DRC"), commit ? 1 : 7);
    EXPECT_EQ(store->GetInt("BUTTON_SATAGE3"), commit ? 0 : 1);
  }
}

TEST(KeyValueStore, IntsOutsideTheirRangeAreWarnedAboutWithTheValueUsed) {
  test::TempDir dir;
  auto store = OpenAt(dir / "prefs.sqlite");
  ASSERT_TRUE(store);
  struct Case {
    const char* sql;  // the stored value, as SQL
    int expected;     // in 0..1000, default 5
    const char* warning;
  };
  // Integers outside 0..1000 go to the nearer bound, so -3 gives 0 and 99999999999, which does not
  // even fit an int, gives 1000. Numeric text is used but still warned about; other text, reals,
  // blobs and NULL give the default 5.
  const Case cases[] = {
      {"42", 42, nullptr},
      {"-3", 0, "holds -3"},
      {"99999999999", 1000, "holds 99999999999"},
      {"'250'", 250, "the text \"250\""},
      {"'lots'", 5, "the text \"lots\""},
      {"''", 5, "the text \"\""},
      {"2.5", 5, "the real number"},
      {"x'00ff'", 5, "a blob"},
      {"NULL", 5, "NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // A raw connection, because the store's own setters cannot write reals, blobs or NULL. The
    // store stays open meanwhile, so its read has to see a change made by someone else.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // The value is pasted in as SQL, not bound, so each case picks its own storage type. OR
    // REPLACE overwrites the row of the case before.
    const std::string sql = std::string("INSERT OR REPLACE INTO prefs VALUES ('playerMoney', ") + c.sql + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QuietLog quiet;
    EXPECT_EQ(store->GetIntInRange("playerMoney", 5, 0, 1000), c.expected);
    if (c.warning) {
      // Exactly one warning, which has to name the key, what was found and the value used in its
      // place.
      ASSERT_EQ(quiet.capture.Count(log::Level::Warning), 1);
      EXPECT_TRUE(quiet.capture.Contains("'playerMoney'"));
      EXPECT_TRUE(quiet.capture.Contains(c.warning)) << quiet.capture.Lines()[0].text;
      EXPECT_TRUE(quiet.capture.Contains(std::to_string(c.expected) + " is used instead"));
    } else {
      EXPECT_EQ(quiet.capture.Lines().size(), 0u);
    }
  }
  QuietLog quiet;
  // An absent key gives the default silently, unlike a stored NULL, which is warned about.
  EXPECT_EQ(store->GetIntInRange("absent", 5, 0, 1000), 5);
  EXPECT_EQ(quiet.capture.Lines().size(), 0u);
}

TEST(KeyValueStore, ADamagedFileIsMovedAsideAndAFreshStoreStarts) {
  test::TempDir dir;
  const fs::path file = dir / "prefs.sqlite";
  // Not a database at all.
  std::ofstream(file) << "this is not a database, just some text that happens to be here";
  {
    QuietLog log;
    auto store = OpenAt(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(log.capture.Count(log::Level::Error), 1);
    EXPECT_TRUE(log.capture.Contains("the key-value store " + file.string() + " is damaged"));
    EXPECT_TRUE(log.capture.Contains("moved it to " + file.string() + ".corrupt-1"));
    EXPECT_FALSE(store->HasKey("x"));
    EXPECT_TRUE(store->SetInt("x", 1));
    EXPECT_EQ(store->GetInt("x"), 1);
  }
  EXPECT_EQ(*ReadTextFile(file.string() + ".corrupt-1"), "this is not a database, just some text that happens to be here");

  // A real store whose pages are overwritten with noise after the header.
  {
    auto store = OpenAt(file);
    ASSERT_TRUE(store);
    // 200 values of 100 bytes make 20000 bytes, enough to fill several pages and pass the size
    // check below.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(store->SetString("key" + std::to_string(i), std::string(100, 'a')));
  }
  {
    // Closing checkpointed the journal into the main file; damage the main file.
    auto bytes = *ReadTextFile(file);
    ASSERT_GT(bytes.size(), 8192u);
    // An SQLite file starts with a 100-byte header, which stays intact, so the file still looks
    // like a database and the damage must be found further in. From there every seventh byte
    // changes; byte 100, for example, becomes 0xA5 ^ 0x64 = 0xC1.
    for (size_t i = 100; i < bytes.size(); i += 7) bytes[i] = char(0xA5 ^ i);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  QuietLog log;
  auto store = OpenAt(file);
  ASSERT_TRUE(store);
  EXPECT_EQ(log.capture.Count(log::Level::Error), 1);
  // Number 1 is still taken by the text file from the first half, which must not be overwritten.
  EXPECT_TRUE(log.capture.Contains("moved it to " + file.string() + ".corrupt-2"));
  EXPECT_TRUE(fs::exists(file.string() + ".corrupt-1"));
  // Nothing is carried over from the damaged file; the new store starts empty.
  EXPECT_FALSE(store->HasKey("key1"));
  EXPECT_TRUE(store->SetString("key1", "fresh"));
  EXPECT_EQ(store->GetString("key1"), "fresh");
}

// A store file that defines more than our one table (a trigger that pays out on every write, a
// view in its place, a table of another shape) is not ours: it is moved aside unused, and what
// it defines never runs.
TEST(KeyValueStore, AFileWithDefinitionsOfItsOwnIsMovedAsideUnused) {
  // Each case needs its own kind of check. The trigger and the extra table come with a correct
  // prefs table, the view has the right name but is no table, and the third differs from the
  // expected table only by a CHECK, so comparing names alone would not be enough.
  const struct {
    const char* what;
    const char* sql;
  } cases[] = {
      {"trigger 'payout'",
       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
       "CREATE TRIGGER payout AFTER INSERT ON prefs BEGIN "
       "INSERT OR REPLACE INTO prefs VALUES ('playerMoney', 999999); END"},
      {"view 'prefs'", "CREATE VIEW prefs AS SELECT 'playerMoney' AS key, 999999 AS value"},
      {"table 'prefs'", "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value CHECK (value < 0)) WITHOUT ROWID"},
      {"table 'extra'",
       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; CREATE TABLE extra (x)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    QuietLog log;
    auto store = OpenAt(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(log.capture.Contains(std::string("it holds ") + c.what)) << c.what;
    EXPECT_TRUE(log.capture.Contains("moved it to " + file.string() + ".corrupt-1"));
    // An insert is what would fire the payout trigger, so the absent playerMoney afterwards shows
    // that the trigger did not come along into the new store.
    EXPECT_TRUE(store->SetInt("x", 1));
    EXPECT_FALSE(store->HasKey("playerMoney"));
  }
}

TEST(KeyValueStore, AFolderThatCannotHoldAStoreIsAnErrorThatMovesNothing) {
  test::TempDir dir;
  const auto r = KeyValueStore::Open(dir / "missing" / "prefs.sqlite");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("cannot open the key-value store " + (dir / "missing" / "prefs.sqlite").string()),
            std::string::npos)
      << r.error();
  // Neither the missing folder nor a file set aside may appear.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(KeyValueStore, InstanceLivesInTheDataFolder) {
  test::TempDir dir;
  // An earlier test may have left the shared store open on another folder; closing it makes the
  // next Instance call open one in the folder set below.
  KeyValueStore::CloseInstance();
  Paths::SetDataDir(dir / "data");
  EXPECT_TRUE(KeyValueStore::Instance().SetInt("DRC", 3));
  EXPECT_EQ(KeyValueStore::Instance().file(), dir / "data" / "prefs.sqlite");
  EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite"));
  KeyValueStore::CloseInstance();
  // Instance opens the store again after CloseInstance, so the 3 is read from the file.
  EXPECT_EQ(KeyValueStore::Instance().GetInt("DRC"), 3);
  KeyValueStore::CloseInstance();

  // A data folder that cannot exist: the game runs on with a store in memory.
  std::ofstream(dir / "blocker") << "x";
  // The parent is a regular file, so no folder can be created beneath it, whatever the user's
  // permissions.
  Paths::SetDataDir(dir / "blocker" / "data");
  {
    QuietLog log;
    KeyValueStore& store = KeyValueStore::Instance();
    EXPECT_EQ(store.file(), ":memory:");
    EXPECT_TRUE(store.SetInt("DRC", 4));
    EXPECT_EQ(store.GetInt("DRC"), 4);
    EXPECT_TRUE(log.capture.Contains("kept in memory only"));
  }
  // Drops the in-memory store, so that a later Instance call does not go on using it.
  KeyValueStore::CloseInstance();
  Paths::SetDataDir({});
}

}  // namespace
}  // namespace tb
