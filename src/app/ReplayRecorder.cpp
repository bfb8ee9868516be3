/*
 * Keeps one growing recording of the session and saves it under a separate file name for each
 * battle. AfterFrame appends the frame, then calls Write when a running battle's scene changes,
 * its result appears or the save interval has passed. Write joins the header, the cached frame
 * text, the current outcome and the end record. The frame text carries over from battle to battle,
 * because each file starts at the session's first frame.
 */
#include "app/ReplayRecorder.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "battle/Score_Manager_CS.h"
#include "economy/MoneySystem.h"
#include "platform/log/Log.h"
#include "platform/scenes/SceneManager.h"
#include "platform/storage/Files.h"
#include "platform/time/Time.h"
#include "replay/ReplayRequests.h"

namespace tb {
namespace {
constexpr std::string_view kExtension = ".replay";

// "battle-20261223-041502-Battle_Plains" (local clock; names only, nothing in the game reads it).
std::string FileStem(const std::string& scene) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string safe;
  // Other bytes become '_', so a slash in a scene name cannot add a folder level. The cast matters
  // because isalnum is undefined for negative char values.
  for (const char c : scene) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give 202612.
  return fmt::format("battle-{:04}{:02}{:02}-{:02}{:02}{:02}-{}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec, safe);
}
}  // namespace

ReplayRecorder::ReplayRecorder(ReplayHeader start, ReplayRecorderSettings settings) : settings_(std::move(settings)) {
  replay_.header = std::move(start);
  replay_.frames.reserve(4096);
  replay_.events.reserve(1024);
}

void ReplayRecorder::AfterFrame(float dt, std::span<const InputEvent> input) {
  if (replay_.frames.size() >= kMaxReplayFrames) {
    if (!full_)
      log::Warning("replay: the session is longer than a replay holds ({} frames); it is recorded no further",
                   kMaxReplayFrames);
    full_ = true;
    return;
  }
  replay_.AddFrame(dt, input);
  const SceneManager* scenes = SceneManager::Instance();
  const int sceneId = scenes ? scenes->activeScene().id : -1;
  // The old battle must be written before file_ is cleared and the header's battle fields change,
  // or its frames would be saved under the next battle's name.
  if (sceneId != sceneId_) {
    sceneId_ = sceneId;
    // The frame that loaded the next scene still belongs to the battle that was left.
    if (inBattle_) Write();
    inBattle_ = Score_Manager_CS::instance.get() != nullptr;
    resultWritten_ = false;
    file_.clear();
    if (inBattle_) {
      replay_.header.battle = scenes->activeScene().name;
      replay_.header.battleStartFrame = Time::frameCount();
      lastSave_ = std::chrono::steady_clock::now();
    }
    return;
  }
  if (!inBattle_) return;
  const Score_Manager_CS* score = Score_Manager_CS::instance.get();
  // resultWritten_ limits this save to once per battle; the timed saves below still go on after
  // the result.
  if (score && score->isFinished && !resultWritten_) {
    resultWritten_ = true;
    Write();
  } else if (std::chrono::steady_clock::now() - lastSave_ >= std::chrono::duration<double>(settings_.saveEverySeconds)) {
    Write();
  }
}

std::optional<ReplayOutcome> ReplayRecorder::CurrentOutcome() {
  const Score_Manager_CS* score = Score_Manager_CS::instance.get();
  if (!score) return std::nullopt;
  const MoneySystem* wallet = MoneySystem::Instance();
  // A win needs both a finished battle and enough kills: 30 of 30 required kills in an unfinished
  // battle still gives won = false.
  return ReplayOutcome{score->friendTotalKilled, score->enemyTotalKilled, score->isFinished,
                       score->isFinished && score->enemyTotalKilled >= score->requiredKillCount,
                       wallet ? wallet->CurrentMoney() : 0};
}

void ReplayRecorder::Finish() {
  if (inBattle_) Write();
}

void ReplayRecorder::Write() {
  lastSave_ = std::chrono::steady_clock::now();
  std::error_code ec;
  std::filesystem::create_directories(settings_.folder, ec);
  const bool first = file_.empty();
  if (first) {
    const std::string stem = FileStem(replay_.header.battle);
    file_ = settings_.folder / (stem + std::string(kExtension));
    // A name already taken gets -2, then -3 and so on. The choice is made once per battle, so
    // later saves replace the same file.
    for (int n = 2; std::filesystem::exists(file_, ec); ++n)
      file_ = settings_.folder / fmt::format("{}-{}{}", stem, n, kExtension);
  }
  SerializeReplayFrames(replay_, framesInText_, framesText_);
  framesInText_ = replay_.frames.size();
  // The header is built anew on each save because its battle fields change, while earlier frame
  // lines are reused from framesText_.
  std::string bytes = SerializeReplayHeader(replay_.header);
  bytes += framesText_;
  bytes += SerializeReplayOutcome(CurrentOutcome());
  // The end record's checksum covers everything before it, so it has to be computed and appended
  // last.
  bytes += ReplayEndRecord(bytes, replay_.frames.size());
  if (Result<void> written = WriteFileAtomic(file_, bytes); !written) {
    // A folder that refuses one save refuses the next: said once.
    if (written.error() != lastError_) log::Warning("replay: {}", written.error());
    lastError_ = written.error();
    return;
  }
  // Clearing the error after a success lets the same failure be logged again if it returns.
  lastError_.clear();
  lastFile_ = file_;
  ReplayRequests::SetLastBattle(file_.string());
  // Only a battle's first save adds a file to the folder, so later ones need no pruning.
  if (first) Prune();
}

void ReplayRecorder::Prune() const {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // increment(ec), not ++: a folder that changes under the loop must not throw out of the frame.
  for (auto it = std::filesystem::directory_iterator(settings_.folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == kExtension && it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (int(files.size()) <= settings_.keep) return;
  // Oldest first: by time of the last write, then by name.
  auto when = [](const std::filesystem::path& p) {
    std::error_code e;
    return std::filesystem::last_write_time(p, e);
  };
  std::sort(files.begin(), files.end(), [&](const auto& a, const auto& b) {
    // When the time cannot be read, last_write_time returns the minimum time, so such a file sorts
    // as oldest.
    const auto ta = when(a), tb = when(b);
    return ta != tb ? ta < tb : a.filename() < b.filename();
  });
  // With 12 files and keep at 10, indexes 0 and 1 are removed. The running battle's own file is
  // skipped even if it sorts among the oldest, which leaves one file more than keep.
  for (size_t i = 0; i + size_t(settings_.keep) < files.size(); ++i) {
    if (files[i] == file_) continue;
    std::filesystem::remove(files[i], ec);
  }
}

}  // namespace tb
