/*
 * Feeds a recorded session back into the program one frame at a time. Open parses a file and hands
 * it to Start, which also accepts a replay already in memory and creates the data folder.
 * NextFrame then supplies input and frame time, and Pace, called after it, reads the frame just
 * played through the shared index next_.
 */
#include "app/ReplayPlayback.h"

#include <thread>

#include "app/ReplayBuild.h"
#include "platform/input/InputSystem.h"

namespace tb {

Result<std::unique_ptr<ReplayPlayback>> ReplayPlayback::Open(const std::filesystem::path& file,
                                                             const std::filesystem::path& realDataDir) {
  Result<Replay> replay = LoadReplay(file, BuildVersion());
  if (!replay) return Failure{replay.error()};
  return Start(std::move(*replay), realDataDir);
}

Result<std::unique_ptr<ReplayPlayback>> ReplayPlayback::Start(Replay replay, const std::filesystem::path& realDataDir) {
  std::unique_ptr<ReplayPlayback> p(new ReplayPlayback());
  p->replay_ = std::move(replay);
  Result<std::unique_ptr<ReplayDataFolder>> folder = ReplayDataFolder::Create(p->replay_.header.files, realDataDir);
  if (!folder) return Failure{folder.error()};
  p->folder_ = std::move(*folder);
  return p;
}

// Call only while finished() is false, since next_ indexes the frames unchecked. The quit path
// leaves next_ where it is, so that frame does not count as played.
float ReplayPlayback::NextFrame(InputSystem& input) {
  if (ReplayDataFolder::StopSignal() != 0) {
    // Stopped from outside: this frame quits, as after a closed window.
    const InputEvent quit{.kind = InputEventKind::Quit};
    input.Play(std::span(&quit, 1));
    return replay_.frames[next_].dt;
  }
  input.Play(replay_.InputOf(next_));
  return replay_.frames[next_++].dt;
}

void ReplayPlayback::Pace() {
  const size_t played = next_;  // frames done; frame numbers count from 1
  if (played == 0 || (long long)played < replay_.header.battleStartFrame) return;
  const double dt = replay_.frames[played - 1].dt;
  if (!pacing_) {
    pacing_ = true;
    paceStart_ = std::chrono::steady_clock::now();
    pacedSeconds_ = 0;
    return;
  }
  pacedSeconds_ += dt;
  const auto due = paceStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(pacedSeconds_));
  // A playback that fell far behind (a slow machine) does not rush to catch up.
  const auto now = std::chrono::steady_clock::now();
  if (now - due > std::chrono::milliseconds(250)) {
    // Moves the origin so that this frame counts as due now. With pacedSeconds_ at 0.2 and 0.6 s
    // elapsed, the origin moves to 0.4 s, and a next frame of 0.02 s is due at 0.62 s.
    paceStart_ = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(pacedSeconds_));
    return;
  }
  std::this_thread::sleep_until(due);
}

}  // namespace tb
