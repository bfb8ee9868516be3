#pragma once
// Shows the progress of a scene load: a bar in the window, or progress lines on the terminal in
// headless runs when the load takes longer than a second. The navigation mesh build is part of it.
// The window's labels come from the language table ("menu.title", "loading", "loading.<stage>").
// Progress is reported far more often than frames are due; a frame is drawn at most every 1/60 s
// (and at each new stage), and in the browser the page then gets control to show it.
#include <chrono>
#include <string>

namespace tb {

class Renderer;
class SceneManager;
class Window;

class LoadingScreen {
 public:
  // Listens to the scene manager's and the navigation system's progress reports.
  void Attach(SceneManager& scenes);
  // The window's first picture, drawn the moment the window exists (before the scene load
  // starts): the loading screen at 0 %. The window opened hidden shows with it in place. Logs how
  // long after the program's start it came.
  void ShowFirstFrame(Renderer& renderer, Window& window);
  // Progress 0..1 of a stage ("reading", "navigation mesh", ...; the label is the language
  // table's "loading.<stage>"): scene loads report here, and so does the way back to a battle.
  void Show(float progress, const std::string& stage);

 private:
  void Draw(Renderer& r, float progress, const std::string& stage);

  static constexpr std::chrono::milliseconds kFrameInterval{16};
  static constexpr std::chrono::milliseconds kMostWorkBetweenFrames{100};
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point nextFrameAt_;
  float lastPrinted_ = -1;
  bool loading_ = false;
  // Labels in the chosen language (windowed only; headless progress lines stay plain).
  std::string stage_, stageLabel_, title_, loadingLabel_;
};

}  // namespace tb
