// Every scene of the scene index drawn in a real window (under Xvfb, one
// "test_app.screenshots.SCENE" entry per scene, each with its own server) at 1280 x 720 after
// five seconds of fixed frames: the picture is not blank, and the user interface is drawn where
// its widgets lie. The widgets' rectangles come from the same scene laid out headless on a screen
// of the same size, not from fixed pixel positions.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "content/ContentFixture.h"

namespace tb::test {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int row) const { return &rgb[3 * (size_t(row) * w + x)]; }
};

// Colour statistics of a rectangle given in screen pixels with y up (the UI's space).
struct Stats {
  double lumaSpread = 0;  // standard deviation of the luminance, 0..255
  size_t colours = 0;     // distinct colours (each channel reduced to 5 bits)
  int bluish = 0, reddish = 0;
};

Stats Measure(const Picture& p, const Rect& r) {
  Stats s;
  std::set<int> colours;
  double sum = 0, sum2 = 0;
  int n = 0;
  const int x0 = std::max(0, int(r.x)), x1 = std::min(p.w, int(r.x + r.width));
  const int y0 = std::max(0, int(r.y)), y1 = std::min(p.h, int(r.y + r.height));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* c = p.At(x, p.h - 1 - y);
      const double luma = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
      sum += luma;
      sum2 += luma * luma;
      ++n;
      colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
      if (c[2] > 150 && c[2] > c[0] + 60) ++s.bluish;
      if (c[0] > 150 && c[0] > c[2] + 60 && c[0] > c[1] + 40) ++s.reddish;
    }
  if (n > 0) {
    const double mean = sum / n;
    s.lumaSpread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  }
  s.colours = colours.size();
  return s;
}

// What a scene's picture must show: the menu its title and its mission, coin and help buttons;
// a scene with a tank its touch controls; a scene with a score (the battle flow) its kill counter
// and both sides' tank lists.
std::vector<std::string> HudWidgets(const std::string& scene, bool scored) {
  if (scene == "Menu") return {"Menu_Canvas/Title", "Button_Battle_Plains", "Button_Daily", "Button_Help"};
  std::vector<std::string> w = {"Button_Fire", "Drive_Pad", "Button_Pause"};
  if (scored) w.insert(w.end(), {"Kill_Counter", "Allies_List", "Enemies_List"});
  return w;
}

// The scene laid out headless at the window's size: the screen rectangles of the widgets that
// must show in its picture.
class SceneLayout : public ContentFixture {
 public:
  void TestBody() override {}
  // widgets: the names to look for; scored: the scene keeps a score (has a battle flow).
  std::map<std::string, Rect> Regions(const std::string& scene, std::vector<std::string>& widgets) {
    std::map<std::string, Rect> out;
    Start(scene, "2026-03-01", kWidth, kHeight);
    StepSeconds(1);
    widgets = HudWidgets(scene, world().FindObject("Battle_Flow") != nullptr);
    for (const std::string& w : widgets)
      if (GameObject* go = world().FindObject(w)) out[w] = ScreenRect(*go);
    Stop();
    return out;
  }
};

std::vector<std::string> SceneNames() {
  std::ifstream in(std::string(TB_SOURCE_DIR) + "/assets/scenes/index.json");
  return nlohmann::json::parse(in).at("scenes").get<std::vector<std::string>>();
}

class WindowedScene : public testing::TestWithParam<std::string> {};

TEST_P(WindowedScene, DrawsAPictureWithItsUserInterface) {
  if (!std::getenv("TB_WINDOWED_TESTS")) GTEST_SKIP() << "needs the display of the windowed test entry";
  const std::string& scene = GetParam();
  std::vector<std::string> widgets;
  std::map<std::string, Rect> regions;
  {
    SceneLayout layout;
    regions = layout.Regions(scene, widgets);
  }
  for (const std::string& w : widgets) EXPECT_TRUE(regions.count(w)) << "the scene has no active widget " << w;
  if (scene.starts_with("Battle_Plains") || scene.starts_with("Battle_Town")) {
    EXPECT_TRUE(regions.count("Kill_Counter")) << "a mission with a score shows it";
  }

  TempDir dir;
  const std::string shot = (dir / "shot.png").string();
  // Five seconds in 20 fixed frames (under the longest frame the game time takes, 1/3 s): the
  // picture does not depend on how fast the machine draws, and a frame drawn by Mesa's software
  // renderer costs about 0.3 s of processor time.
  std::string command = std::string(TB_GAME_BINARY) + " --scene " + scene +
                        " --frames 20 --frame-dt 0.25 --date 2026-03-01 --data-dir " + dir.path().string() +
                        " --screenshot " + shot;
  if (scene == "Menu") command += std::string(" --script ") + TB_SOURCE_DIR + "/tests/scenarios/menu_close_windows.json";
  command += " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  {
    std::ifstream out(dir / "out.txt");
    const std::string log((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("ended after 20 frames, 5.00 s of game time"), std::string::npos) << log;
  }
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "no screenshot at " << shot;
  Picture picture{w, h, std::vector<unsigned char>(pixels, pixels + size_t(w) * h * 3)};
  stbi_image_free(pixels);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);

  const Stats whole = Measure(picture, Rect{0, 0, float(w), float(h)});
  EXPECT_GT(whole.lumaSpread, 12) << "a flat picture";
  EXPECT_GT(whole.colours, 60u);
  for (const auto& [widget, rect] : regions) {
    SCOPED_TRACE(widget);
    const Stats s = Measure(picture, rect);
    // A drawn widget has edges, a label or a pictogram: light and dark inside its rectangle.
    EXPECT_GT(s.lumaSpread, 10) << "nothing drawn at " << rect.x << ", " << rect.y << " (" << rect.width << " x "
                                << rect.height << ")";
    EXPECT_GT(s.colours, 8u);
  }
  // The kill counter shows the two sides' numbers in their colours.
  if (regions.count("Kill_Counter")) {
    const Stats s = Measure(picture, regions["Kill_Counter"]);
    EXPECT_GT(s.bluish, 20);
    EXPECT_GT(s.reddish, 20);
  }
}

// Numbered in the order of the scene index, as the windowed entries select them.
INSTANTIATE_TEST_SUITE_P(EveryScene, WindowedScene, testing::ValuesIn(SceneNames()));

}  // namespace
}  // namespace tb::test
