#pragma once
// The headless demo battle `make run` plays on a machine without a display: progress lines on the
// terminal every ten seconds of game time and the result at the end.
#include <string>

namespace tb {

class SceneManager;

class Demo {
 public:
  // The scene the demo plays: the first open-field mission in the index.
  static std::string SceneFor(const SceneManager& scenes);
  // Called after every frame; true once the battle has a result.
  bool AfterFrame();

 private:
  double nextReport_ = 0;
};

}  // namespace tb
