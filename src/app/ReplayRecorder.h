#pragma once
// Records the session for replays: after every frame, its frame time and input. Every battle (a
// scene with a battle flow: a score manager) gets its own replay file in the folder, named after
// its start and scene; the file holds the session from the program's start up to the moment it
// is written, which is at the battle's result, when its scene is left, at the program's end and,
// while it runs, every saveEverySeconds of the clock, so a crash loses little. Files are written
// whole and atomically; only the newest `keep` replay files stay in the folder. A session longer
// than kMaxReplayFrames is recorded up to there.
#include <chrono>
#include <filesystem>
#include <span>
#include <string>

#include "app/ReplayFile.h"

namespace tb {

struct ReplayRecorderSettings {
  std::filesystem::path folder;    // <data folder>/replays
  int keep = 10;
  double saveEverySeconds = 10;    // wall-clock seconds between saves of a running battle
};

class ReplayRecorder {
 public:
  // start: how the session began (every header field but the battle's).
  ReplayRecorder(ReplayHeader start, ReplayRecorderSettings settings);

  // After each frame: the frame time given to it and the input it applied.
  void AfterFrame(float dt, std::span<const InputEvent> input);
  // Writes the running battle's file now (the program ends, or plays a replay next).
  void Finish();

  // Where the running battle stands now; nothing outside a battle.
  static std::optional<ReplayOutcome> CurrentOutcome();

  // The session so far: its start and every frame recorded.
  const Replay& recording() const { return replay_; }

  // The last battle's file; empty until one was written.
  const std::filesystem::path& lastFile() const { return lastFile_; }

 private:
  void Write();
  void Prune() const;

  Replay replay_;
  // The frame lines written so far (frames before framesText_); each save adds only new frames.
  std::string framesText_;
  size_t framesInText_ = 0;
  ReplayRecorderSettings settings_;
  int sceneId_ = -1;
  bool inBattle_ = false;
  bool resultWritten_ = false;
  std::filesystem::path file_;
  std::filesystem::path lastFile_;
  std::chrono::steady_clock::time_point lastSave_;
  bool full_ = false;      // the session passed kMaxReplayFrames
  std::string lastError_;  // of the last failed save
};

}  // namespace tb
