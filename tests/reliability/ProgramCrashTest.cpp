// The real program in the menu, played by an input script that claims the daily reward, takes the
// free coins, buys the badge and three skins, killed with SIGKILL at a chosen fsync, fdatasync,
// rename, write or pwrite64 (strace's fault injection) or at a random moment. Every kill starts
// from the same saved state: the calendar's last day collected yesterday, so the start of the
// session wraps the calendar. After each kill the program is started once more without a script
// (as a player would), and then the saved state must add up:
//   coins = coins before + rewards whose claim is stored - prices of what is owned now,
// the calendar must be one a session can leave (counter, stages and date together), the skin file
// must equal the store's record, the store must pass integrity_check, and no temporary file of an
// interrupted write may be left.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "support/TempDir.h"

namespace tb::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDate = "2026-03-02";
constexpr int kDays = 7;  // assets/resources/DailyRewards.json
constexpr int kSeedCoins = 5000;

std::string Scenario(const std::string& name) { return std::string(TB_SOURCE_DIR) + "/tests/scenarios/" + name; }

std::string FindStrace() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (::access((std::string(dir) + "/strace").c_str(), X_OK) == 0) return std::string(dir) + "/strace";
  return {};
}

struct Exit {
  bool killed = false;  // ended by SIGKILL
  int code = -1;        // exit code otherwise
  Clock::duration took{};
};

// Runs argv with output to logFile. killAfter > 0 sends SIGKILL after that long.
Exit RunProcess(const std::vector<std::string>& argv, const fs::path& logFile,
         std::chrono::microseconds killAfter = std::chrono::microseconds(0)) {
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  Exit end;
  if (pid < 0) return end;
  int status = 0;
  bool sent = false;
  const auto deadline = t0 + std::chrono::seconds(120);  // a hang is a failure, not a wait
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    const auto now = Clock::now();
    if ((killAfter.count() > 0 && !sent && now - t0 >= killAfter) || now > deadline) {
      ::kill(pid, SIGKILL);
      sent = true;
      if (now > deadline) ADD_FAILURE() << argv[0] << " did not end within 120 s";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(killAfter.count() > 0 && !sent ? 100 : 2000));
  }
  end.took = Clock::now() - t0;
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

std::vector<std::string> Game(const fs::path& dir, const std::string& date, bool script) {
  std::vector<std::string> argv = {TB_GAME_BINARY, "--headless", "--seed", "3", "--date", date, "--data-dir",
                                   dir.string(), "--log-level", "warning"};
  if (script) {
    argv.insert(argv.end(), {"--script", Scenario("menu_ledger.json")});
  } else {
    argv.insert(argv.end(), {"--frames", "12"});
  }
  return argv;
}

using Value = std::variant<long long, std::string>;

// What the data folder holds, read without changing it.
struct Saved {
  std::map<std::string, Value> prefs;
  std::string integrity;
  std::string file;    // skinData.txt, "" when missing
  std::string record;  // the store's copy of it
  std::set<std::string> owned;  // "Container/Skin"

  std::optional<long long> Int(const std::string& key) const {
    const auto it = prefs.find(key);
    if (it == prefs.end() || !std::holds_alternative<long long>(it->second)) return std::nullopt;
    return std::get<long long>(it->second);
  }
  long long IntOr(const std::string& key, long long fallback) const { return Int(key).value_or(fallback); }
  int Coins() const { return int(IntOr("playerMoney", 0)); }
  int Stage(int day) const { return int(IntOr("BUTTON_SATAGE" + std::to_string(day), 0)); }
};

Saved Read(const fs::path& dir) {
  Saved s;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((dir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      s.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) s.prefs[key] = (long long)sqlite3_column_int64(st, 1);
        else if (const auto* text = sqlite3_column_text(st, 1))
          s.prefs[key] = std::string(reinterpret_cast<const char*>(text));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  std::ifstream in(dir / "skinData.txt", std::ios::binary);
  s.file.assign(std::istreambuf_iterator<char>(in), {});
  if (const auto it = s.prefs.find("skinData"); it != s.prefs.end() && std::holds_alternative<std::string>(it->second))
    s.record = std::get<std::string>(it->second);
  const std::string& source = s.record.empty() ? s.file : s.record;
  const nlohmann::json skins = nlohmann::json::parse(source, nullptr, false);
  if (skins.is_object() && skins.contains("containers"))
    for (const auto& c : skins["containers"])
      for (const auto& skin : c.value("skins", nlohmann::json::array()))
        if (skin.value("isOpened", false))
          s.owned.insert(c.value("containerName", "") + "/" + skin.value("skinName", ""));
  return s;
}

// What the reference session (the script played to its end) claimed and paid.
struct Prices {
  std::map<int, int> dayReward;               // calendar day -> coins
  int freeCoins = 0;                          // the free-coins button
  int badge = 0;                              // the badge's price
  std::map<std::string, int> skin;            // "Container/Skin" -> price
};

Prices ReadTrace(const fs::path& traceFile) {
  Prices p;
  std::ifstream in(traceFile);
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json r = nlohmann::json::parse(line, nullptr, false);
    if (!r.is_object() || r.value("type", "") != "event") continue;
    const std::string event = r.value("event", "");
    if (event == "reward" && r.value("source", "") == "calendar") p.dayReward[r.value("day", 0)] = r.value("amount", 0);
    if (event == "reward" && r.value("source", "") == "button") p.freeCoins = r.value("amount", 0);
    if (event == "purchase" && r.value("kind", "") == "once") p.badge = r.value("price", 0);
    if (event == "purchase" && r.value("item", "") == "skin")
      p.skin[r.value("container", "") + "/" + r.value("skin", "")] = r.value("cost", 0);
  }
  return p;
}

class CrashInjectionProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    strace_ = FindStrace();
    ASSERT_FALSE(strace_.empty()) << "strace is needed (scripts/setup-deps.sh installs it)";
    // The seed: a first start the day before (authored skins, calendar at day 1), then the
    // calendar's last day reached and every day collected, and coins to spend.
    const fs::path seed = seed_.path();
    ASSERT_EQ(RunProcess(Game(seed, "2026-03-01", false), seed / "run.log").code, 0);
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((seed / "prefs.sqlite").c_str(), &db), SQLITE_OK);
      std::string sql = "BEGIN; INSERT OR REPLACE INTO prefs VALUES ('playerMoney', " + std::to_string(kSeedCoins) +
                        "), ('DRC', " + std::to_string(kDays) + ")";
      for (int d = 1; d <= kDays; ++d) sql += ", ('BUTTON_SATAGE" + std::to_string(d) + "', 1)";
      sql += "; COMMIT; PRAGMA wal_checkpoint(TRUNCATE);";
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_close(db);
    }
    fs::remove(seed / "run.log");
    before_ = Read(seed);
    ASSERT_EQ(before_.Coins(), kSeedCoins);
    ASSERT_FALSE(before_.owned.empty());

    // The reference: the script played to its end, traced, gives what the buttons pay and cost.
    TempDir reference;
    CopySeedTo(reference.path());
    std::vector<std::string> argv = Game(reference.path(), kDate, true);
    argv.insert(argv.end(), {"--trace", (reference / "trace.jsonl").string()});
    const Exit end = RunProcess(argv, reference / "run.log");
    ASSERT_EQ(end.code, 0) << Log(reference / "run.log");
    sessionTime_ = end.took;
    prices_ = ReadTrace(reference / "trace.jsonl");
    // The script reaches every button it is meant to press.
    ASSERT_EQ(prices_.dayReward.size(), 1u);
    ASSERT_GT(prices_.freeCoins, 0);
    ASSERT_GT(prices_.badge, 0);
    ASSERT_EQ(prices_.skin.size(), 3u);
    const Saved after = Read(reference.path());
    ExpectConsistent(after, "reference");
    EXPECT_EQ(after.Coins(), Expected(after)) << "reference";
    EXPECT_NE(after.Coins(), kSeedCoins);
  }

  static std::string Log(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void CopySeedTo(const fs::path& dir) const {
    fs::copy(seed_.path(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  // The balance the stored claims and purchases call for, from the seed's.
  int Expected(const Saved& s) const {
    long long coins = before_.Coins();
    // The advance of this session's date wraps the calendar: a collected day is a claim of this
    // session only once the date is today's.
    const bool advanced = s.IntOr("DATE_DAY_LAUNCH_DAYMenu", 0) == 2;
    for (int d = 1; d <= kDays; ++d) {
      const bool claimed = s.Stage(d) == 1 && (advanced || before_.Stage(d) != 1);
      if (!claimed) continue;
      const auto it = prices_.dayReward.find(d);
      if (it == prices_.dayReward.end()) return -1;  // a claim the script cannot make
      coins += it->second;
    }
    if (s.IntOr("#MENU_FREE_COINS_state", 1) == -1 && before_.IntOr("#MENU_FREE_COINS_state", 1) != -1)
      coins += prices_.freeCoins;
    if (s.IntOr("IS_ACTIVATE_BUTTON" + std::to_string(prices_.badge), 0) == 1) coins -= prices_.badge;
    for (const std::string& skin : s.owned) {
      if (before_.owned.count(skin)) continue;
      const auto it = prices_.skin.find(skin);
      if (it == prices_.skin.end()) return -1;
      coins -= it->second;
    }
    return int(coins);
  }

  // A state a session could have left: the store whole, the file equal to its record, the
  // calendar either still as the seed left it or advanced to today in one piece, nothing lost.
  void ExpectConsistent(const Saved& s, const std::string& where) {
    EXPECT_EQ(s.integrity, "ok") << where;
    EXPECT_FALSE(s.record.empty()) << where;
    EXPECT_EQ(s.file, s.record) << where << ": the skin file was not brought up to date";
    for (const std::string& skin : before_.owned) EXPECT_TRUE(s.owned.count(skin)) << where << ": lost " << skin;

    const long long counter = s.IntOr("DRC", -1);
    const bool advanced = s.IntOr("DATE_DAY_LAUNCH_DAYMenu", 0) == 2;
    EXPECT_EQ(s.IntOr("DATE_DAY_LAUNCH_MOUNTHMenu", 0), 3) << where;
    EXPECT_EQ(s.IntOr("DATE_DAY_LAUNCH_YEARMenu", 0), 2026) << where;
    EXPECT_TRUE(advanced || s.IntOr("DATE_DAY_LAUNCH_DAYMenu", 0) == 1) << where;
    if (advanced) {
      EXPECT_EQ(counter, 1) << where << ": the calendar advanced without its counter";
      for (int d = 2; d <= kDays; ++d) EXPECT_EQ(s.Stage(d), 0) << where << ": day " << d << " kept its old stage";
    } else {
      EXPECT_EQ(counter, kDays) << where;
      for (int d = 1; d <= kDays; ++d) EXPECT_EQ(s.Stage(d), 1) << where << ": day " << d;
    }
    for (int d = int(std::max(counter, 0LL)) + 1; d <= kDays; ++d)
      EXPECT_NE(s.Stage(d), 1) << where << ": day " << d << " collected beyond the counter";
  }

  // Kills one session as kill says, starts the program once more and checks the folder.
  // Returns whether the session was killed.
  bool KillAndCheck(const std::string& what, const std::vector<std::string>& prefix,
                    std::chrono::microseconds delay = std::chrono::microseconds(0)) {
    TempDir dir;
    CopySeedTo(dir.path());
    std::vector<std::string> argv = prefix;
    const std::vector<std::string> game = Game(dir.path(), kDate, true);
    argv.insert(argv.end(), game.begin(), game.end());
    const Exit end = RunProcess(argv, dir / "killed.log", delay);
    EXPECT_TRUE(end.killed || end.code == 0) << what << ": exit " << end.code << "\n" << Log(dir / "killed.log");
    if (!end.killed) return false;
    ++kills_;
    ++killsInProcess_;
    const Saved atKill = Read(dir.path());
    const Exit restart = RunProcess(Game(dir.path(), kDate, false), dir / "restart.log");
    EXPECT_EQ(restart.code, 0) << what << "\n" << Log(dir / "restart.log");
    const Saved s = Read(dir.path());
    ExpectConsistent(s, what);
    const int expected = Expected(s);
    if (s.Coins() != expected) {
      ++mismatches_;
      ADD_FAILURE() << what << ": " << s.Coins() << " coins, the stored claims and purchases give " << expected;
    }
    EXPECT_EQ(atKill.Coins(), s.Coins()) << what << ": the restart changed the balance";
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << what << ": " << name << " left after the restart";
      EXPECT_EQ(name.find(".corrupt"), std::string::npos) << what << ": " << name << " set aside";
    }
    return true;
  }

  // Kills at the n-th call of syscall for n = first, first + step, ... until a session ends on
  // its own (or max kills).
  void KillAtEvery(const std::string& syscall, int step, int max) {
    for (int n = 1, done = 0; done < max; n += step, ++done) {
      const std::vector<std::string> prefix = {strace_, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + syscall,
                                               "-e", "inject=" + syscall + ":signal=SIGKILL:when=" + std::to_string(n)};
      if (!KillAndCheck(syscall + " #" + std::to_string(n), prefix)) {
        calls_[syscall] = n - 1;
        return;
      }
      if (HasFailure()) return;
    }
  }

  TempDir seed_;
  std::string strace_;
  Saved before_;
  Prices prices_;
  Clock::duration sessionTime_{};
  int kills_ = 0;
  // Kills by every case of this process so far: one budget spans the kinds when they run in
  // one process (make crash-loop).
  static inline int killsInProcess_ = 0;
  int mismatches_ = 0;
  std::map<std::string, int> calls_;
};

// TB_PROGRAM_KILLS kills in all (make crash-loop runs 1,000): the program is killed at every
// fsync, fdatasync, rename, pwrite64 and write it makes (writes up to half the budget), then at
// random moments for the rest. The short default kills at every fsync, fdatasync and rename, at
// every fourth pwrite64 (the store's writes), every sixteenth write and at four random moments.
// Each kind of kill is a case of its own, so the kinds run side by side; they share the budget in
// the order listed when they run in one process.
class KillsAt : public CrashInjectionProgram, public testing::WithParamInterface<std::string> {};

TEST_P(KillsAt, EveryKillLeavesTheLedgerAndTheCalendarWhole) {
  const char* env = std::getenv("TB_PROGRAM_KILLS");
  const int budget = env ? std::max(1, std::atoi(env)) : 0;
  const bool full = budget > 0;
  const std::string& kind = GetParam();
  if (kind == "fsync" || kind == "fdatasync" || kind == "rename") {
    KillAtEvery(kind, 1, 1000);
  } else if (kind == "pwrite64") {
    KillAtEvery(kind, full ? 1 : 4, 1000);
  } else if (kind == "write") {
    KillAtEvery(kind, full ? 1 : 16, full ? std::max(1, budget / 2 - killsInProcess_) : 8);
  } else {
    ASSERT_EQ(kind, "random");
    // Random moments, anywhere from the start to the end of a session.
    std::mt19937 random(20260302);
    const long span = long(std::chrono::duration_cast<std::chrono::microseconds>(sessionTime_).count());
    std::uniform_int_distribution<long> delay(1000, std::max(2000L, span));
    for (int i = 0; full ? killsInProcess_ < budget : i < 4; ++i) {
      KillAndCheck("random kill after " + std::to_string(i), {}, std::chrono::microseconds(delay(random)));
      if (HasFailure()) return;
    }
  }
  if (HasFailure()) return;
  std::string calls;
  for (const auto& [name, n] : calls_) calls += " " + name + "=" + std::to_string(n);
  std::printf("%s: %d kills, %d ledger mismatches; calls in a session:%s\n", kind.c_str(), kills_, mismatches_,
              calls.c_str());
  RecordProperty("kills", kills_);
  RecordProperty("mismatches", mismatches_);
  EXPECT_EQ(mismatches_, 0);
}

INSTANTIATE_TEST_SUITE_P(CrashInjectionProgram, KillsAt,
                         testing::Values("fsync", "fdatasync", "rename", "pwrite64", "write", "random"));

// A calendar that an interrupted advance of an older build left (counter reset, stages still
// collected) is repaired at start with a warning: the week can be claimed again.
TEST_F(CrashInjectionProgram, ACalendarLeftHalfAdvancedIsRepairedAtStart) {
  TempDir dir;
  CopySeedTo(dir.path());
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // The date is today's, as the advance stores it first.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 0 WHERE key = 'DRC'; "
                               "UPDATE prefs SET value = 2 WHERE key = 'DATE_DAY_LAUNCH_DAYMenu'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const Exit end = RunProcess(Game(dir.path(), kDate, false), dir / "run.log");
  ASSERT_EQ(end.code, 0);
  const std::string log = Log(dir / "run.log");
  EXPECT_NE(log.find("interrupted advance"), std::string::npos) << log;
  const Saved s = Read(dir.path());
  EXPECT_EQ(s.IntOr("DRC", -1), 0);
  for (int d = 1; d <= kDays; ++d) EXPECT_EQ(s.Stage(d), 0) << "day " << d;
  // The next day the calendar moves on to day 1, which is claimable.
  const Exit next = RunProcess(Game(dir.path(), "2026-03-03", true), dir / "next.log");
  ASSERT_EQ(next.code, 0) << Log(dir / "next.log");
  const Saved after = Read(dir.path());
  EXPECT_EQ(after.IntOr("DRC", -1), 1);
  EXPECT_EQ(after.Stage(1), 1) << "day 1 was claimed";
}

}  // namespace
}  // namespace tb::test
