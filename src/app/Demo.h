#pragma once
// The headless demo battle `make run` plays on a machine without a display: a first line that
// says which side is which and what the figures mean, progress lines on the terminal every ten
// seconds of game time (the first once both sides have their tanks out), the result at the end
// and a last line on how to play in a window. The demo plays in a temporary data folder of its
// own (DataFolder) unless --data-dir names one, so it never writes into the player's saves.
#include <filesystem>
#include <string>

namespace tb {

class SceneManager;

class Demo {
 public:
  // A fresh folder under the system's temporary folder, removed with this object.
  class DataFolder {
   public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path path_;
  };

  // The scene the demo plays: the first open-field mission in the index.
  static std::string SceneFor(const SceneManager& scenes);
  // Called after every frame; true once the battle has a result.
  bool AfterFrame();
  // The last line: how to play the game yourself.
  static void PrintHowToPlay();

 private:
  double nextReport_ = 0;
  bool explained_ = false;
};

}  // namespace tb
