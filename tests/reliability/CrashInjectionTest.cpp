// Save cycles in a child process that is SIGKILLed at random moments or just before a chosen
// whole-file rename. After every kill: the skin file parses and holds the state before or after
// the interrupted write, the store passes PRAGMA integrity_check and holds, key by key, the state
// of the last cycle the child reported done or of the one it was in. The next child carries on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

#include "economy/MoneySystem.h"
#include "economy/Utility.h"
#include "layout_editor/LayoutSetupData.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Paths.h"
#include "reliability/SaveCycles.h"
#include "skins/DataSaver.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

struct ChildEnd {
  int lastReported = -1;  // -1 when none
  bool killed = false;
  int exitCode = 0;
};

// Forks a child running cycles first..last; kills it after delay unless it dies first.
ChildEnd RunChild(const std::filesystem::path& dir, int first, int last, std::chrono::microseconds delay,
                  int killAtRename = 0) {
  KeyValueStore::CloseInstance();  // no connection crosses the fork
  int fds[2];
  if (::pipe(fds) != 0) ADD_FAILURE() << "pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    RunSaveCycles(dir, first, last, fds[1], killAtRename);
  }
  ::close(fds[1]);
  ChildEnd end{first - 1};
  if (delay.count() > 0) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
  }
  int k = 0;
  while (::read(fds[0], &k, sizeof k) == sizeof k) end.lastReported = k;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

template <class T> bool OneOf(const T& value, std::initializer_list<T> allowed) {
  for (const T& a : allowed)
    if (a == value) return true;
  return false;
}

std::optional<int> StoredInt(std::string_view key) {
  KeyValueStore& store = KeyValueStore::Instance();
  return store.HasKey(key) ? std::optional<int>(store.GetInt(key)) : std::nullopt;
}

// The persistent state holds cycle done's state, or part of cycle done + 1's writes.
void ExpectStateBetween(const std::filesystem::path& dir, int done) {
  const int next = done + 1;
  ASSERT_EQ(IntegrityCheck(dir / "prefs.sqlite"), "ok");

  SkinsDataJson records;
  ASSERT_TRUE(DataSaver((dir / "skinData.txt").string()).TryLoad(records)) << "after cycle " << done;
  const std::string skins = ToJson(records).value();
  EXPECT_TRUE(OneOf(skins, {SkinFileAfter(done), SkinFileAfter(next, false), SkinFileAfter(next)}))
      << "after cycle " << done << ": " << skins;

  const int wallet = KeyValueStore::Instance().GetInt(MoneySystem::kPlayerMoneyKey, 0);
  EXPECT_TRUE(OneOf(wallet, {Wallet(done), Wallet(next)})) << "after cycle " << done << ": wallet " << wallet;
  for (int id = 0; id < kCalendarDays; ++id)
    EXPECT_TRUE(OneOf(StoredInt(Utility::StageKey(id)), {DayStageAfter(id, done), DayStageAfter(id, next)}))
        << "after cycle " << done << ": day " << id;
  EXPECT_TRUE(OneOf(StoredInt(Utility::DRC), {ClaimsAfter(done), ClaimsAfter(next)})) << "after cycle " << done;

  std::optional<std::string> layout;
  if (std::optional<LayoutSetupData> setup = LayoutSetupData::LoadSetup(kLayoutSetup)) layout = setup->ToJson().value();
  EXPECT_TRUE(OneOf(layout, {LayoutAfter(done), LayoutAfter(next)})) << "after cycle " << done;

  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << "store set aside";
}

class CrashInjection : public ::testing::Test {
 protected:
  CrashInjection() {
    log::SetEchoToStderr(false);
    Paths::SetDataDir(data_.path());
  }
  ~CrashInjection() override {
    KeyValueStore::CloseInstance();
    Paths::SetDataDir({});
    log::SetEchoToStderr(true);
  }
  TempDir data_;
};

TEST_F(CrashInjection, RandomKillsLoseNothingReportedDone) {
  // TB_CRASH_CYCLES children are killed (make crash-loop runs 1,000); a short run by default.
  const char* env = std::getenv("TB_CRASH_CYCLES");
  const int kills = env ? std::max(1, std::atoi(env)) : 20;
  std::mt19937 random(12345);
  // A first child that runs to its end gives the time a child takes to start and per cycle; the
  // kills then fall anywhere from start-up to a few dozen cycles in.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(RunChild(data_.path(), 0, 9, std::chrono::microseconds(0)).exitCode, 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  std::uniform_int_distribution<long> delayUs(200, std::max<long>(1000, long(span.count()) * 3 / 2));
  int done = 9;
  int killed = 0;
  for (int round = 0; round < kills; ++round) {
    const ChildEnd end = RunChild(data_.path(), done + 1, done + 12, std::chrono::microseconds(delayUs(random)));
    ASSERT_TRUE(end.killed || end.exitCode == 0) << "child failed with " << end.exitCode;
    killed += end.killed;
    ASSERT_GE(end.lastReported, done);
    done = end.lastReported;
    ExpectStateBetween(data_.path(), done);
    if (HasFatalFailure() || HasFailure()) return;
  }
  // A last child runs to its end over whatever the kills left.
  const ChildEnd last = RunChild(data_.path(), done + 1, done + 3, std::chrono::microseconds(0));
  ASSERT_EQ(last.exitCode, 0);
  ExpectStateBetween(data_.path(), done + 3);
  EXPECT_EQ(SkinFileAfter(done + 3), [&] {
    SkinsDataJson records;
    DataSaver((data_.path() / "skinData.txt").string()).TryLoad(records);
    return ToJson(records).value();
  }());
  RecordProperty("kills", killed);
  RecordProperty("cycles", done + 4);
  std::printf("%d children killed, %d save cycles done\n", killed, done + 4);
}

// The n-th whole-file rename of a fresh run: 1 is the authored catalogue, then two per cycle.
// Killed just before it, the file holds exactly the write before.
TEST_F(CrashInjection, KillBeforeChosenRenameKeepsThePreviousFile) {
  struct Case {
    int rename;
    int cycle;        // state of the previous write: the cycle ...
    bool withHeavy;   // ... and whether its Heavy write was done
    bool fileExists;
    int reported;     // last cycle reported done
  };
  for (const Case c : {Case{1, -1, true, false, -1}, Case{2, -1, true, true, -1}, Case{3, 0, false, true, -1},
                       Case{4, 0, true, true, 0}, Case{7, 2, false, true, 1}}) {
    SCOPED_TRACE(c.rename);
    TempDir dir;
    Paths::SetDataDir(dir.path());
    const ChildEnd end = RunChild(dir.path(), 0, 10, std::chrono::microseconds(0), c.rename);
    ASSERT_TRUE(end.killed);
    EXPECT_EQ(end.lastReported, c.reported);
    ASSERT_EQ(std::filesystem::exists(dir.path() / "skinData.txt"), c.fileExists);
    if (c.fileExists) {
      SkinsDataJson records;
      ASSERT_TRUE(DataSaver((dir.path() / "skinData.txt").string()).TryLoad(records));
      EXPECT_EQ(ToJson(records).value(), SkinFileAfter(c.cycle, c.withHeavy));
    }
    // A run after the crash starts from what was kept and finishes its cycles.
    const ChildEnd after = RunChild(dir.path(), end.lastReported + 1, end.lastReported + 2, std::chrono::microseconds(0));
    ASSERT_EQ(after.exitCode, 0);
    ExpectStateBetween(dir.path(), end.lastReported + 2);
    KeyValueStore::CloseInstance();
  }
  Paths::SetDataDir(data_.path());
}

}  // namespace
}  // namespace tb::test
