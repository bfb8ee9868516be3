// The command line as a user types it, through the real program: every value it cannot take ends
// the program at once with exit code 2 and one message naming the option, before any file is
// touched; the values at the edges of what it takes run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

namespace fs = std::filesystem;

// Longer than any refused case needs; a value that would run forever ends here instead.
const std::string kTimeout = "timeout 120";

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

TEST(CommandLineCases, ValuesTheProgramCannotTakeExitWithTwoAndOneMessage) {
  TempDir dir;
  const fs::path data = dir / "data";
  const std::string base = "--headless --data-dir " + data.string();
  std::ofstream(dir / "a-file") << "not a folder";
  const fs::path readOnly = dir / "read-only";
  fs::create_directory(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string args;
    std::string message;
    std::string prefix = kTimeout;
  } cases[] = {
      // Known only once the scene index is read, after the data folder.
      {base + " --frames 2 --scene 99999999999999999999", "--scene 99999999999999999999: no scene has that build index"},
      {base + " --frames 2 --frame-dt nan", "--frame-dt: Value nan is not a finite decimal number"},
      {base + " --frames 2 --frame-dt inf", "--frame-dt: Value inf is not a finite decimal number"},
      {base + " --frames 2 --frame-dt 0x1p-5", "--frame-dt: Value 0x1p-5 is not a finite decimal number"},
      {base + " --seconds nan", "--seconds: Value nan is not a finite decimal number"},
      {base + " --seconds inf", "--seconds: Value inf is not a finite decimal number"},
      {base + " --seconds -inf", "--seconds: Value -inf is not a finite decimal number"},
      {base + " --seconds 1e999", "--seconds: Value 1e999 is not a finite decimal number"},
      {base + " --seconds -1", "--seconds: Value -1 is not above zero"},
      {base + " --frames 0", "--frames: Value 0 is not above zero"},
      {base + " --frames 99999999999999999999", "--frames: Value 99999999999999999999 is out of range"},
      {base + " --frames 2 --seed -1", "--seed: Value -1 is not a decimal whole number"},
      {base + " --frames 2 --seed 18446744073709551616", "--seed: Value 18446744073709551616 is out of range"},
      {base + " --frames 2 --seed 0x10", "--seed: Value 0x10 is not a decimal whole number"},
      {base + " --frames 2 --seed 1e3", "--seed: Value 1e3 is not a decimal whole number"},
      {base + " --frames 2 --trace-every 1.5", "--trace-every: Value 1.5 is not a decimal whole number"},
      {base + " --frames 2 --width 99999999999", "--width: Value 99999999999 is out of range"},
      {base + " --frames 2 --date ''", "--date: an empty value is not allowed"},
      {base + " --frames 2 --scene ''", "--scene: an empty value is not allowed"},
      {base + " --frames 2 --script ''", "--script: an empty value is not allowed"},
      {"--headless --frames 2 --data-dir ''", "--data-dir: an empty value is not allowed"},
      {"--headless --frames 2 --data-dir /etc/passwd", "--data-dir /etc/passwd: not a folder"},
      {"--headless --frames 2 --data-dir /dev/null", "--data-dir /dev/null: not a folder"},
      {"--headless --frames 2 --data-dir " + (dir / "a-file" / "data").string(), "/a-file/data: not a folder"},
      {"--headless --frames 2 --data-dir /proc/self", "--data-dir /proc/self: cannot create files in the folder /proc/"},
      // Permissions bind root too once it gives up overriding them.
      {"--headless --frames 2 --data-dir " + readOnly.string(), "cannot create files in the folder " + readOnly.string(),
       kTimeout + (::geteuid() == 0 ? " setpriv --bounding-set=-dac_override,-dac_read_search" : "")},
  };
  for (const Case& c : cases) {
    fs::remove_all(data);
    const ProgramRun r = RunProgram(c.args, c.prefix);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    // The message, and at most the hint to --help.
    EXPECT_LE(Lines(r.output), 2u) << c.args << "\n" << r.output;
    if (c.args.find("--scene 9") == std::string::npos) {
      EXPECT_FALSE(fs::exists(data)) << c.args << ": the program went as far as its data folder";
    }
  }
  EXPECT_TRUE(fs::is_empty(readOnly));
}

TEST(CommandLineCases, ValuesAtTheEdgesOfTheRangesRun) {
  TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  const std::string base = "--headless --frames 2 --data-dir ";
  const std::string cases[] = {
      base + (dir / "a").string() + " --seed 18446744073709551615",
      base + (dir / "b").string() + " --seed 0 --frame-dt 0.001",
      base + (dir / "c" / "made" / "with" / "parents").string() + " --frame-dt 1",
      // A data folder reached through a link is that folder.
      base + (dir / "link").string(),
  };
  for (const std::string& args : cases) {
    const ProgramRun r = RunProgram(args, kTimeout);
    EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.output;
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "c" / "made" / "with" / "parents" / "prefs.sqlite"));
  EXPECT_TRUE(fs::is_regular_file(dir / "real" / "prefs.sqlite"));
  EXPECT_FALSE(fs::is_symlink(dir / "real" / "prefs.sqlite"));
}

}  // namespace
}  // namespace tb::test
