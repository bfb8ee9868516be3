#pragma once
// A FrameProfiler that keeps every frame's costs and writes them to a file as they come: per
// frame the whole frame, each section (phase or system, summed over the frame's calls of that
// name) and each component class (summed over its objects' Update, FixedUpdate and LateUpdate
// calls). Summary statistics (median, p99, mean, max, total, share of the frame) cover every
// frame recorded so far.
//
// File formats, chosen by the settings (".csv" paths default to CSV):
//   JSON Lines: {"type":"frame","frame":F,"ms":T,"sections":{"input":T,...},"classes":{...}}
//               per frame, and {"type":"summary",...} records from WriteSummary;
//   CSV:        a header "frame,kind,name,ms" then one row per frame ("frame"), section
//               ("section") and class ("class"); WriteSummary appends rows whose kind is
//               "median:<kind>" or "p99:<kind>" in the same columns (frame = frames covered).
// Times in the file are milliseconds of wall time. Recording allocates only when a new name
// first appears and when the sample store grows (amortised, reserved in advance).
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"
#include "platform/object/FrameProfiler.h"

namespace tb {

enum class ProfileFormat { JsonLines, Csv };

struct FrameProfileSettings {
  std::string path;                       // empty: keep statistics only, write nothing
  ProfileFormat format = ProfileFormat::JsonLines;
  bool formatFromExtension = true;        // ".csv" selects Csv
  size_t expectedFrames = 1 << 14;        // sample store reserved up front
};

// Statistics of one name over the recorded frames (a frame without a call counts as 0).
struct ProfileStats {
  std::string kind;  // "frame", "section" or "class"
  std::string name;
  long long frames = 0;
  double totalSeconds = 0;
  double meanSeconds = 0;
  double medianSeconds = 0;
  double p99Seconds = 0;
  double maxSeconds = 0;
  double share = 0;  // totalSeconds / the frames' total
};

class FrameProfileRecorder final : public FrameProfiler {
 public:
  // Opens (truncates) the file; a failure names the path. Empty path: no file.
  static Result<std::unique_ptr<FrameProfileRecorder>> Open(const FrameProfileSettings& settings);
  ~FrameProfileRecorder() override;
  FrameProfileRecorder(const FrameProfileRecorder&) = delete;
  FrameProfileRecorder& operator=(const FrameProfileRecorder&) = delete;

  void BeginFrame(long long frame) override;
  void AddSection(std::string_view name, double seconds) override;
  void AddClass(const ClassInfo& cls, double seconds) override;
  void EndFrame(double frameSeconds) override;

  long long frameCount() const { return static_cast<long long>(frameSeconds_.size()); }
  // The frame first, then sections in order of first appearance, then classes by total cost
  // (largest first).
  std::vector<ProfileStats> Summary() const;
  // Statistics of one name of that kind; null when it never appeared.
  std::unique_ptr<ProfileStats> Find(std::string_view kind, std::string_view name) const;
  // Appends the summary to the file (nothing when there is none) and flushes it.
  void WriteSummary();
  // Forgets every recorded frame (names stay known); the file keeps what it has.
  void Reset();

 private:
  struct Entry {
    bool isClass = false;
    std::string name;
    const ClassInfo* cls = nullptr;
    double current = 0;          // this frame
    bool touched = false;
    std::vector<float> samples;  // seconds per recorded frame
  };
  explicit FrameProfileRecorder(const FrameProfileSettings& settings);
  Entry& EntryFor(std::string_view name);
  Entry& EntryFor(const ClassInfo& cls);
  Entry& NewEntry(bool isClass, std::string_view name, const ClassInfo* cls);
  ProfileStats StatsOf(std::string_view kind, std::string_view name, const std::vector<float>& samples) const;
  void WriteFrame(long long frame, double frameSeconds);

  FrameProfileSettings settings_;
  std::FILE* file_ = nullptr;
  bool inFrame_ = false;
  long long frame_ = 0;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<float> frameSeconds_;
  std::string line_;  // reused for every record
};

}  // namespace tb
