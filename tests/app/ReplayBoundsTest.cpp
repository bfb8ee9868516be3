// A replay file cannot make the program hang or crash: one that counts more frames, carries more
// or larger saved files or holds longer lines than a replay may, or holds a NUL byte, is refused
// with exit code 2 before its data folder is laid out; the folder a replay plays in goes with
// the program on SIGINT and SIGTERM, and one left by a killed program goes at the next start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/ReplayFile.h"
#include "platform/storage/Files.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

namespace fs = std::filesystem;

// The replay folders in a temporary folder.
std::vector<fs::path> ReplayFolders(const fs::path& temporary) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(temporary))
    if (e.path().filename().string().find("tank-battle-replay-") != std::string::npos) out.push_back(e.path());
  return out;
}

class ReplayBounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    const ProgramRun r = RunProgram("--headless --scene Battle_Plains --frames 40 --seed 3 --data-dir " + data().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const auto& e : fs::directory_iterator(data() / "replays")) {
      Result<std::string> bytes = ReadTextFile(e.path());
      ASSERT_TRUE(bytes) << bytes.error();
      const std::string build = nlohmann::json::parse(bytes->substr(0, bytes->find('\n'))).at("build");
      Result<Replay> replay = ParseReplay(*bytes, e.path().string(), build);
      ASSERT_TRUE(replay) << replay.error();
      recorded_ = new Replay(std::move(*replay));
    }
    ASSERT_NE(recorded_, nullptr);
  }
  static void TearDownTestSuite() {
    delete recorded_;
    recorded_ = nullptr;
    delete dir_;
  }
  void SetUp() override { ASSERT_NE(recorded_, nullptr); }

  static fs::path data() { return dir_->path() / "data"; }
  static const Replay& recorded() { return *recorded_; }

  // The recorded header followed by lines, closed by the end record counting frames.
  static std::string WithFrames(const ReplayHeader& header, const std::string& lines, size_t frames) {
    std::string bytes = SerializeReplayHeader(header) + lines;
    return bytes + ReplayEndRecord(bytes, frames);
  }

  // Starts the program on a replay with its own temporary folder; its output goes to log.
  static pid_t StartReplay(const fs::path& replay, const fs::path& temporary, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // As a terminal would start it, whatever the test runner ignores.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::execl(TB_GAME_BINARY, TB_GAME_BINARY, "--headless", "--replay", replay.c_str(), "--data-dir", data().c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }

  // Waits until a replay folder shows in temporary, or the time is up.
  static bool AwaitFolder(const fs::path& temporary) {
    for (int i = 0; i < 600; ++i) {
      if (!ReplayFolders(temporary).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The wait status of pid, killing it when it has not ended within a minute.
  static int Await(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 600; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the program did not end";
    return status;
  }

  // A replay that plays for minutes: the recorded one with frames added.
  static fs::path LongReplay() {
    Replay replay = recorded();
    for (int i = 0; i < 200000; ++i) replay.AddFrame(0.025f, {});
    replay.outcome.reset();
    const fs::path file = dir_->path() / "long.replay";
    std::ofstream(file, std::ios::binary) << SerializeReplay(replay);
    return file;
  }

  static TempDir* dir_;
  static Replay* recorded_;
};
TempDir* ReplayBounds::dir_ = nullptr;
Replay* ReplayBounds::recorded_ = nullptr;

TEST_F(ReplayBounds, AFileBeyondTheBoundsIsRefusedBeforeAnyWork) {
  const ReplayHeader& header = recorded().header;
  ReplayHeader manyFiles = header;
  for (int i = 0; i < 20000; ++i) manyFiles.files.push_back({"file" + std::to_string(i), ""});
  ReplayHeader largeFile = header;
  largeFile.files.push_back({"skinData.txt", std::string(kMaxReplayDataFileBytes + 1, 'x')});
  std::string longLine = R"({"dt":0.025,"input":[)";
  while (longLine.size() <= kMaxReplayLineBytes) longLine += R"(["key",32,1,0,0,0],)";
  longLine += R"(["key",32,0,0,0,0]]})" "\n";
  const std::string frame = R"({"dt":0.025,"n":1})" "\n";
  const std::string withNul = WithFrames(header, frame + R"({"dt":0.025,"n":1})" + '\0' + "garbage\n", 2);
  struct Case {
    std::string name, bytes, message;
  } cases[] = {
      {"millions.replay", WithFrames(header, R"({"dt":0.025,"n":5000000})" "\n", 5000000),
       "5000000 frames is more than a replay holds"},
      {"one_more.replay",
       WithFrames(header, fmt::format(R"({{"dt":0.025,"n":{}}})" "\n", kMaxReplayFrames + 1), kMaxReplayFrames + 1),
       "more than a replay holds"},
      {"many_files.replay", WithFrames(manyFiles, frame, 1), "is not one of the data folder's files a replay carries"},
      {"large_file.replay", WithFrames(largeFile, frame, 1), "\"skinData.txt\" is larger than"},
      {"long_line.replay", WithFrames(header, longLine, 1), "line 2: a line of"},
      {"nul.replay", withNul, fmt::format("line 3: a NUL byte at byte offset {}", withNul.find('\0'))},
  };
  for (const Case& c : cases) {
    TempDir temporary;
    std::ofstream(dir_->path() / c.name, std::ios::binary) << c.bytes;
    const ProgramRun r = RunProgram("--headless --replay " + (dir_->path() / c.name).string() + " --data-dir " +
                                        data().string(),
                                    "timeout 120 env TMPDIR=" + temporary.path().string());
    EXPECT_EQ(r.exitCode, 2) << c.name << "\n" << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << "\n" << r.output.substr(0, 2000);
    EXPECT_TRUE(fs::is_empty(temporary.path())) << c.name << ": a data folder was laid out";
  }
}

TEST_F(ReplayBounds, SigintAndSigtermRemoveThePlayingFolderAndEndTheProgramBySignal) {
  const fs::path replay = LongReplay();
  for (const int signal : {SIGTERM, SIGINT}) {
    TempDir temporary;
    const fs::path log = dir_->path() / ("signal" + std::to_string(signal) + ".log");
    const pid_t pid = StartReplay(replay, temporary.path(), log);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(AwaitFolder(temporary.path())) << "no replay folder appeared";
    ::kill(pid, signal);
    const int status = Await(pid);
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status << "\n" << output;
    EXPECT_TRUE(ReplayFolders(temporary.path()).empty()) << "signal " << signal << "\n" << output;
  }
}

TEST_F(ReplayBounds, AFolderLeftByAKilledReplayIsRemovedAtTheNextStartAndAHeldOneStays) {
  TempDir temporary;
  const pid_t pid = StartReplay(LongReplay(), temporary.path(), dir_->path() / "killed.log");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(AwaitFolder(temporary.path()));
  ::kill(pid, SIGKILL);
  Await(pid);
  const std::vector<fs::path> left = ReplayFolders(temporary.path());
  ASSERT_EQ(left.size(), 1u) << "a killed program leaves its folder";
  // A folder a running program holds, and a link that only looks like a folder of ours.
  const fs::path held = temporary / "tank-battle-replay-data-held";
  fs::create_directory(held);
  const int lock = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  TempDir elsewhere;
  std::ofstream(elsewhere / "kept.txt") << "kept";
  fs::create_directory_symlink(elsewhere.path(), temporary / "tank-battle-replay-data-link");

  const ProgramRun r = RunProgram("--headless --frames 1 --data-dir " + data().string(), "env TMPDIR=" + temporary.path().string());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(fs::exists(left[0])) << r.output;
  EXPECT_NE(r.output.find("removed " + left[0].string() + ", left by a replay that did not end"), std::string::npos)
      << r.output;
  EXPECT_TRUE(fs::is_directory(held));
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "kept.txt"));
  ::close(lock);
}

}  // namespace
}  // namespace tb::test
