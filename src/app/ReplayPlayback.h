#pragma once
// Plays a replay file: the session's start values (the program sets them up before the World),
// a data folder of its own with the recorded files, then frame by frame the recorded frame time
// and input. Windowed playback keeps the recorded pace from the battle's start on; the frames
// before it (menus, earlier battles) run as fast as they can.
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/ReplayDataFolder.h"
#include "app/ReplayFile.h"
#include "platform/json/Result.h"

namespace tb {

class InputSystem;

class ReplayPlayback {
 public:
  // Reads and checks the file (refused when damaged or recorded by another build) and lays out its
  // data folder; realDataDir lends its navigation mesh cache.
  static Result<std::unique_ptr<ReplayPlayback>> Open(const std::filesystem::path& file,
                                                      const std::filesystem::path& realDataDir);
  // The same for a recording this program holds (the session it ran before a replay).
  static Result<std::unique_ptr<ReplayPlayback>> Start(Replay replay, const std::filesystem::path& realDataDir);

  const ReplayHeader& header() const { return replay_.header; }
  // The folder the session must use as its persistent data folder.
  const std::filesystem::path& dataDir() const { return folder_->path(); }
  size_t frameCount() const { return replay_.frames.size(); }
  size_t framesPlayed() const { return next_; }
  bool finished() const { return next_ >= replay_.frames.size(); }
  // Where the recorded battle stood after its last frame, when one was running then.
  const std::optional<ReplayOutcome>& outcome() const { return replay_.outcome; }

  // Hands the next frame's input to the input system and returns its frame time; once SIGINT or
  // SIGTERM arrived (ReplayDataFolder), a quit instead.
  float NextFrame(InputSystem& input);
  // Windowed runs, after a frame: waits until the recorded time of that frame has come.
  void Pace();

 private:
  ReplayPlayback() = default;

  Replay replay_;
  std::unique_ptr<ReplayDataFolder> folder_;
  size_t next_ = 0;
  bool pacing_ = false;
  std::chrono::steady_clock::time_point paceStart_;
  double pacedSeconds_ = 0;
};

}  // namespace tb
