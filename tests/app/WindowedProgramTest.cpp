// The program in a real window (under Xvfb in CI): a battle scene draws a picture, not a blank
// screen. Runs only through the "test_app.windowed" entry, which provides the display.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace tb::test {
namespace {

TEST(WindowedProgram, BattleSceneScreenshotIsNotBlank) {
  if (!std::getenv("TB_WINDOWED_TESTS")) GTEST_SKIP() << "needs the display of the windowed test entry";
  TempDir dir;
  const std::string shot = (dir / "shot.png").string();
  const std::string command = std::string(TB_GAME_BINARY) + " --scene Battle_Training --frames 30 --data-dir " +
                              dir.path().string() + " --screenshot " + shot + " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "no screenshot at " << shot;
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // A drawn battlefield has sky, ground and objects: many distinct colours, not one.
  std::set<int> colours;
  for (int i = 0; i < w * h; i += 97) colours.insert(pixels[3 * i] << 16 | pixels[3 * i + 1] << 8 | pixels[3 * i + 2]);
  stbi_image_free(pixels);
  EXPECT_GT(colours.size(), 50u);
}

// The window shows first with the loading screen in it: drawn before the audio device opens and
// the first scene is read, and the window is mapped only with that picture.
TEST(WindowedProgram, FirstPictureIsTheLoadingScreenBeforeAnythingLoads) {
  if (!std::getenv("TB_WINDOWED_TESTS")) GTEST_SKIP() << "needs the display of the windowed test entry";
  TempDir dir;
  const std::string log = (dir / "out.txt").string();
  const std::string command = std::string(TB_GAME_BINARY) + " --frames 3 --log-level debug --data-dir " +
                              dir.path().string() + " > " + log + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string out = text.str();
  const std::string mark = "first frame: the loading screen, ";
  const std::size_t at = out.find(mark);
  ASSERT_NE(at, std::string::npos) << out;
  const std::string seconds = out.substr(at + mark.size(), out.find(' ', at + mark.size()) - (at + mark.size()));
  ASSERT_FALSE(seconds.empty()) << out;
  ASSERT_EQ(seconds.find_first_not_of("0123456789."), std::string::npos) << seconds;
  ASSERT_NE(out.find(" s after", at), std::string::npos) << out;
  for (const char* later : {"audio: output on", "loaded ("}) {
    const std::size_t found = out.find(later);
    ASSERT_NE(found, std::string::npos) << later << "\n" << out;
    EXPECT_LT(at, found) << "the loading screen shows before '" << later << "'\n" << out;
  }
  // How soon it came is a measure for the log, not a pass mark (the machine may be busy).
  RecordProperty("firstFrameSeconds", seconds);
  std::printf("first picture %s s after the program started\n", seconds.c_str());
}

}  // namespace
}  // namespace tb::test
