// The installed game: `cmake --install` of this build into a fresh prefix gives a program that
// starts from any working directory and reads the assets installed beside it.
#include <gtest/gtest.h>

#include <fstream>

#include "app/InstalledAssets.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace tb::test {
namespace {

TEST(Install, InstalledProgramStartsFromAnotherFolderWithTheAssetsInstalledBesideIt) {
  TempDir prefix, work;
  const ProgramRun install = RunCommand(std::string(TB_CMAKE_COMMAND) + " --install " + TB_BINARY_DIR + " --prefix " +
                            prefix.path().string());
  ASSERT_EQ(install.exitCode, 0) << install.output;
  for (const char* file : {"bin/tank-battle", "share/tank-battle/scenes/index.json", "share/tank-battle/templates",
                           "share/tank-battle/resources/InputBindings.json", "share/tank-battle/streaming",
                           "share/applications/tank-battle.desktop", "share/icons/hicolor/256x256/apps/tank-battle.png"})
    EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
  EXPECT_EQ(InstalledAssetsDir(prefix / "bin" / "tank-battle"), prefix / "share" / "tank-battle");

  // The program a menu entry starts: found on PATH, run from a folder that holds no assets.
  const std::string run = "cd " + work.path().string() + " && PATH=" + (prefix / "bin").string() +
                          ":$PATH tank-battle --headless --data-dir " + (work / "data").string();
  const ProgramRun battle = RunCommand(run + " --scene Battle_Training --frames 40");
  EXPECT_EQ(battle.exitCode, 0) << battle.output;

  // The scene index read is the installed one, not the source tree's.
  std::ofstream(prefix / "share" / "tank-battle" / "scenes" / "index.json", std::ios::trunc) << R"({"scenes": ["Menu"]})";
  const ProgramRun refused = RunCommand(run + " --scene Battle_Training --frames 1");
  EXPECT_EQ(refused.exitCode, 2) << refused.output;
  EXPECT_NE(refused.output.find("no scene of that name"), std::string::npos) << refused.output;
}

TEST(Install, ProgramOutsideAnInstallationKeepsTheDefaultAssets) {
  TempDir tree;
  std::filesystem::create_directories(tree / "bin");
  EXPECT_TRUE(InstalledAssetsDir(tree / "bin" / "tank-battle").empty());
  std::filesystem::create_directories(tree / "share" / "tank-battle" / "scenes");
  EXPECT_TRUE(InstalledAssetsDir(tree / "bin" / "tank-battle").empty()) << "a folder without a scene index";
}

}  // namespace
}  // namespace tb::test
