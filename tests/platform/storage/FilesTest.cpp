/*
 * Runs the file helpers against real files in a temporary folder and checks both what they return
 * and what they leave on disk. Most tests write bytes with Put, call one helper, then read back
 * through Get and look for stray files with Others. Failures are provoked for real, by a folder in
 * the way, a file size limit or a process that ends part-way; the last two happen in a forked
 * child, so the limit and the rename hook never reach the test process. The last test changes the
 * process-wide folders in Paths and must clear them again.
 */
#include "platform/storage/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/storage/Paths.h"
#include "platform/storage/StorageTestUtil.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read at once. The parent folder must already exist.
void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An error comes back as "<message>", so a failed read shows its reason in the EXPECT_EQ output.
std::string Get(const fs::path& path) {
  auto r = ReadTextFile(path);
  return r ? *r : "<" + r.error() + ">";
}

// Files in the folder other than the named ones: leftovers of a write.
std::vector<std::string> Others(const fs::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  // Not recursive: a subfolder counts as one name. The order is unspecified, so a caller that
  // compares several names sorts them first.
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != keep) names.push_back(e.path().filename().string());
  return names;
}

TEST(ReadTextFile, ReadsBytesWholeAndNamesThePathOnError) {
  test::TempDir dir;
  // The explicit length keeps the text after the NUL; without it the string would end after 10 of
  // its 15 bytes.
  const std::string bytes("line\r\nwith\0nul\xff", 15);
  Put(dir / "a.txt", bytes);
  EXPECT_EQ(Get(dir / "a.txt"), bytes);
  Put(dir / "empty.txt", "");
  EXPECT_EQ(Get(dir / "empty.txt"), "");

  auto missing = ReadTextFile(dir / "none.txt");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot open " + (dir / "none.txt").string() + " for reading: No such file or directory");

  auto folder = ReadTextFile(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().find("it is a folder"), std::string::npos) << folder.error();

  // Opening a pipe for reading normally waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  auto pipe = ReadTextFile(dir / "pipe");  // must not block
  ASSERT_FALSE(pipe);
  EXPECT_NE(pipe.error().find("not a regular file"), std::string::npos) << pipe.error();

  Put(dir / "big.txt", std::string(1000, 'x'));
  // The limit is inclusive: 1000 bytes are refused at 999 and accepted at 1000.
  auto big = ReadTextFile(dir / "big.txt", 999);
  ASSERT_FALSE(big);
  EXPECT_NE(big.error().find("1000 bytes is larger than the limit of 999 bytes"), std::string::npos) << big.error();
  EXPECT_TRUE(ReadTextFile(dir / "big.txt", 1000));
}

TEST(WriteFileAtomic, CreatesAndReplacesLeavingNoTemporaryFiles) {
  test::TempDir dir;
  const fs::path file = dir / "skinData.txt";
  ASSERT_TRUE(WriteFileAtomic(file, "first\n"));
  EXPECT_EQ(Get(file), "first\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0644));

  // Differs from the 0644 of a new file, so the check after the next write can tell a kept mode
  // from a default one.
  fs::permissions(file, fs::perms(0600));
  const std::string big(3 << 20, 'b');
  ASSERT_TRUE(WriteFileAtomic(file, big));
  EXPECT_EQ(Get(file), big);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600));  // kept
  // Going from 3 MiB to nothing shows that the old content is replaced, not overwritten from its
  // start.
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  EXPECT_EQ(Get(file), "");
  EXPECT_TRUE(Others(dir.path(), "skinData.txt").empty());
}

TEST(WriteFileAtomic, FailuresLeaveTheOldFileAndNoTemporary) {
  test::TempDir dir;
  auto noFolder = WriteFileAtomic(dir / "missing" / "a.txt", "x");
  ASSERT_FALSE(noFolder);
  // The message names the target the caller asked for, not the temporary file.
  EXPECT_NE(noFolder.error().find("cannot write " + (dir / "missing" / "a.txt").string()), std::string::npos);

  // A folder in the way: the rename fails.
  fs::create_directory(dir / "taken");
  Put(dir / "taken" / "inside", "keep");
  auto taken = WriteFileAtomic(dir / "taken", "x");
  ASSERT_FALSE(taken);
  EXPECT_NE(taken.error().find("rename"), std::string::npos) << taken.error();
  EXPECT_EQ(Get(dir / "taken" / "inside"), "keep");
  // Also covers the first attempt: neither failure may leave anything beside the folder.
  EXPECT_TRUE(Others(dir.path(), "taken").empty());
}

// A real write error: the file size limit stops the write of the temporary file half-way.
TEST(WriteFileAtomic, AWriteErrorHalfWayKeepsTheOldFile) {
  test::TempDir dir;
  const fs::path file = dir / "data.txt";
  ASSERT_TRUE(WriteFileAtomic(file, "old content"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process; once it is ignored, the write fails with EFBIG
    // instead.
    signal(SIGXFSZ, SIG_IGN);
    // In bytes: at most the first 4096 of the 100000 can reach the temporary file.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto r = WriteFileAtomic(file, std::string(100000, 'n'));
    // Leaves without returning from the test body, so the child neither destroys its copy of dir,
    // which the parent still uses, nor goes on to run other tests. Code 0 means the write failed
    // with the expected message.
    _exit(!r && r.error().find(": write: File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status has a meaning only after a normal exit; a child killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should fail with EFBIG and say so";
  EXPECT_EQ(Get(file), "old content");
  EXPECT_TRUE(Others(dir.path(), "data.txt").empty());
}

// A crash after the temporary file is complete but before the rename.
TEST(WriteFileAtomic, ACrashBeforeTheRenameKeepsTheOldFile) {
  test::TempDir dir;
  const fs::path file = dir / "data.txt";
  ASSERT_TRUE(WriteFileAtomic(file, "old content"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ending with 0 inside the hook proves the hook was reached, because a write that returns
    // leads to exit code 1. It is set in the child only, so the parent's later writes rename as
    // usual.
    SetBeforeRenameHookForTests([](const fs::path&) { _exit(0); });
    (void)WriteFileAtomic(file, "new content");
    _exit(1);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get(file), "old content");
  // The complete temporary file is what the crash left behind, hidden next to the target.
  const auto left = Others(dir.path(), "data.txt");
  ASSERT_EQ(left.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(left[0].rfind(".data.txt.tmp-", 0), 0u) << left[0];
  EXPECT_EQ(Get(dir / left[0]), "new content");

  ASSERT_TRUE(WriteFileAtomic(file, "after"));
  EXPECT_EQ(Get(file), "after");

  // The start of the next run removes what the crash left (here and in a subfolder), and only
  // that.
  fs::create_directories(dir / "navmesh");
  Put(dir / "navmesh" / ".Plains.navmesh.tmp-Ab12Cd", "half");
  // Three lookalikes that must stay: this one has five characters after the dash instead of six,
  // the next lacks the leading dot, and the last has a fitting name but is a symbolic link.
  Put(dir / ".data.txt.tmp-five5", "someone's");
  Put(dir / "data.txt.tmp-Ab12Cd", "someone's");
  fs::create_symlink(dir / "data.txt", dir / ".link.tmp-Ab12Cd");
  // Two: the file the crash left and the one in navmesh, whose folder itself stays.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path()), 2);
  EXPECT_FALSE(fs::exists(dir / left[0]));
  EXPECT_TRUE(fs::is_empty(dir / "navmesh"));
  std::vector<std::string> kept = Others(dir.path(), "data.txt");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{".data.txt.tmp-five5", ".link.tmp-Ab12Cd", "data.txt.tmp-Ab12Cd",
                                            "navmesh"}));
  EXPECT_EQ(Get(file), "after");
}

TEST(MoveAsideAsCorrupt, TakesTheFirstFreeNumber) {
  test::TempDir dir;
  const fs::path file = dir / "skinData.txt";
  // Each round puts a new bad file under the same name while the earlier ones stay aside, so the
  // suffix goes 1, 2, 3.
  for (int n = 1; n <= 3; ++n) {
    Put(file, "bad " + std::to_string(n));
    auto aside = MoveAsideAsCorrupt(file);
    ASSERT_TRUE(aside) << aside.error();
    EXPECT_EQ(aside->filename().string(), "skinData.txt.corrupt-" + std::to_string(n));
    EXPECT_EQ(Get(*aside), "bad " + std::to_string(n));
    EXPECT_FALSE(fs::exists(file));
  }
  EXPECT_FALSE(MoveAsideAsCorrupt(file)) << "nothing to move";
}

TEST(ResolveInside, RefusesNamesThatLeaveTheFolder) {
  const fs::path folder = "/data/tank-battle";
  struct Case { std::string name; Subfolders subfolders; bool ok; };
  // Dots are refused only as a whole path component: "a..b" and ".hidden" pass, ".." does not.
  // Allow admits "sub/file.txt" but still refuses absolute paths, "." and ".." components and
  // empty ones, as in "sub//x" and "sub/". The last name holds a NUL, where a C string would end.
  const Case cases[] = {
      {"skinData.txt", Subfolders::Refuse, true},
      {"language_data.json", Subfolders::Refuse, true},
      {".hidden", Subfolders::Refuse, true},
      {"a..b", Subfolders::Refuse, true},
      {"Active Languages", Subfolders::Refuse, true},
      {"", Subfolders::Refuse, false},
      {".", Subfolders::Refuse, false},
      {"..", Subfolders::Refuse, false},
      {"../prefs.sqlite", Subfolders::Refuse, false},
      {"/etc/passwd", Subfolders::Refuse, false},
      {"/etc/passwd", Subfolders::Allow, false},
      {"sub/file.txt", Subfolders::Refuse, false},
      {"sub/file.txt", Subfolders::Allow, true},
      {"sub/../../x", Subfolders::Allow, false},
      {"sub/./x", Subfolders::Allow, false},
      {"sub//x", Subfolders::Allow, false},
      {"sub/", Subfolders::Allow, false},
      {"..\\x", Subfolders::Refuse, false},
      {std::string("a\0b", 3), Subfolders::Refuse, false},
  };
  for (const Case& c : cases) {
    const auto r = ResolveInside(folder, c.name, c.subfolders);
    EXPECT_EQ(bool(r), c.ok) << '"' << c.name << "\" " << (r ? r->string() : r.error());
    if (r) {
      // An accepted name is joined to the folder unchanged.
      EXPECT_EQ(*r, folder / c.name);
    }
  }
  EXPECT_EQ(ResolveInside(folder, "../x").error(), "refused file name \"../x\": folder separators are not allowed");
}

TEST(DataFiles, ResolveInTheDataAndStreamingFolders) {
  test::TempDir dir;
  Paths::SetDataDir(dir / "data");
  Paths::SetAssetsDir(dir / "assets");
  fs::create_directories(dir / "assets" / "streaming");
  Put(dir / "assets" / "streaming" / "language_data.json", "{}");

  EXPECT_EQ(*DataFilePath("skinData.txt"), dir / "data" / "skinData.txt");
  ASSERT_TRUE(WriteDataFile("skinData.txt", "{\"containers\":[]}\n"));
  EXPECT_EQ(*ReadDataFile("skinData.txt"), "{\"containers\":[]}\n");
  EXPECT_FALSE(WriteDataFile("../escape.txt", "x"));
  // This is where the refused name would have landed, one level above the data folder.
  EXPECT_FALSE(fs::exists(dir / "escape.txt"));
  EXPECT_EQ(*ReadStreamingFile("language_data.json"), "{}");
  // The path leads back to a file that exists, so the refusal comes from the name and not from a
  // failed open.
  EXPECT_FALSE(ReadStreamingFile("../streaming/language_data.json"));

  // The folders are process-wide; left set, they would point later tests at this test's temporary
  // folder.
  Paths::SetDataDir({});
  Paths::SetAssetsDir({});
}

}  // namespace
}  // namespace tb
