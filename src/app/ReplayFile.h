#pragma once
// A replay: everything a session of the program was given, so that running it again gives the
// same frames. It holds how the session started (build, first scene, seed, date, language, screen
// size, frame-time cap, the persistent data folder's files) and, per frame, the frame time and
// the input that entered the frame. The battle it was written for is named with the frame it
// began in; the frames before it (the menu, earlier battles) are part of the replay because the
// battle's start depends on them.
//
// File format (JSON Lines, UTF-8):
//   {"type":"replay","format":1,"build":B,"scene":S,"battle":S,"battleStartFrame":F,"seed":N,
//    "date":"YYYY-MM-DD","language":L,"screen":[W,H],"maxDeltaTime":X,"headless":B,
//    "files":{"prefs.sqlite":BASE64,...}}
//   {"dt":DT,"n":N}                               N frames of DT seconds without input
//   {"dt":DT,"input":[[KIND,ID,DOWN,VALUE,X,Y],...]}  one frame with its input, in order
//   {"type":"outcome","friendLosses":N,"enemyLosses":N,"finished":B,"won":B,"money":N}
//                                                 the battle's state after the last frame (when
//                                                 a battle was running then)
//   {"type":"end","frames":N,"check":HEX}         FNV-1a 64 of every byte before this line
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/json/Result.h"

namespace tb {

inline constexpr int kReplayFormat = 1;
// A replay holds at most an hour of frames at 240 frames a second: longer sessions are not
// recorded on, and a file counting more is refused before anything is laid out or played.
inline constexpr size_t kMaxReplayFrames = size_t(240) * 3600;
// The data folder's files a replay carries (the key-value store with SQLite's journals of a
// session that did not close it, the skin save), each of at most kMaxReplayDataFileBytes. The
// language table's copy is refreshed from the assets before every read, so it needs no place.
inline constexpr std::string_view kReplayDataFiles[] = {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-journal",
                                                        "skinData.txt"};
inline constexpr size_t kMaxReplayDataFileBytes = size_t(4) << 20;

// The longest frame line a replay may hold (some twenty thousand input events): a longer one is
// refused before it is parsed.
inline constexpr size_t kMaxReplayLineBytes = size_t(1) << 20;

struct ReplayFileEntry {
  std::string name;   // a file directly in the data folder
  std::string bytes;  // its content as it was at the session's start
};

struct ReplayHeader {
  int format = kReplayFormat;
  std::string build;              // BuildVersion() of the recording program
  std::string scene;              // the scene the session started with
  std::string battle;             // the battle this replay was written for
  long long battleStartFrame = 0; // the frame in which that battle's scene loaded
  uint64_t seed = 1;
  std::string date;               // the local date as YYYY-MM-DD
  std::string language;           // the system language name
  int width = 1280, height = 720; // screen pixels at the start
  float maxDeltaTime = 0.3333333f;
  bool headless = true;           // how it was recorded (playback may differ)
  std::vector<ReplayFileEntry> files;
};

// Where the battle stood after the last frame: a replay that ends elsewhere went otherwise.
struct ReplayOutcome {
  int friendLosses = 0;
  int enemyLosses = 0;
  bool finished = false;
  bool won = false;
  int money = 0;
  bool operator==(const ReplayOutcome&) const = default;
};

struct Replay {
  struct Frame {
    float dt = 0;
    uint32_t firstEvent = 0;
    uint32_t eventCount = 0;
  };
  ReplayHeader header;
  std::vector<Frame> frames;
  std::vector<InputEvent> events;
  std::optional<ReplayOutcome> outcome;

  void AddFrame(float dt, std::span<const InputEvent> input);
  std::span<const InputEvent> InputOf(size_t frame) const {
    const Frame& f = frames[frame];
    return {events.data() + f.firstEvent, f.eventCount};
  }
};

// The file's bytes.
std::string SerializeReplay(const Replay& replay);
// The parts of the file, for a writer that adds frames to text it keeps: the header line, the
// frame lines of frames [from, end) (appended to out), the outcome line (empty without one) and
// the end record for what comes before it, with that many frames.
std::string SerializeReplayHeader(const ReplayHeader& header);
void SerializeReplayFrames(const Replay& replay, size_t from, std::string& out);
std::string SerializeReplayOutcome(const std::optional<ReplayOutcome>& outcome);
std::string ReplayEndRecord(std::string_view headerAndFrames, size_t frameCount);

// Reads a replay. A file of another format or recorded by another build (build differs from
// expectedBuild) is refused, as is a damaged one (a failed check, a line that is not what it
// should be, a NUL byte) and one past the bounds above (frames, data files and their sizes, a
// frame line over kMaxReplayLineBytes); every error names the file and, where there is one, the
// line.
Result<Replay> ParseReplay(std::string_view bytes, std::string_view file, std::string_view expectedBuild);
Result<Replay> LoadReplay(const std::filesystem::path& file, std::string_view expectedBuild);

// FNV-1a, 64 bits.
uint64_t ReplayChecksum(std::string_view bytes);

}  // namespace tb
