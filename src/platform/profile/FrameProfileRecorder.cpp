/*
 * Collects the times of whole frames, named sections and classes, writes each frame to a
 * JSON-lines or CSV file as it ends, and works out statistics over the recorded frames. The order
 * is BeginFrame, then AddSection and AddClass, then EndFrame; times added outside a frame are
 * dropped. Added times sum up in an entry's current value, which EndFrame turns into one sample.
 * Between frames each entry has as many samples as frameSeconds_, so the same index means the same
 * frame everywhere. Without a path only the statistics are kept.
 */
#include "platform/profile/FrameProfileRecorder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/log/Log.h"
#include "platform/object/ClassInfo.h"

namespace tb {
namespace {

// Compares a lower-cased copy of the last four characters, so "RUN.CSV" matches too. The lambda
// takes unsigned char because tolower is undefined for negative values.
bool EndsWithCsv(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == ".csv";
}

// Names are identifiers in practice; quotes, backslashes and control characters are escaped
// anyway so the line stays valid JSON.
void AppendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      fmt::format_to(std::back_inserter(out), "\\u{:04x}", int(c));
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// Quotes the field only if it holds a comma, quote or newline, and doubles inner quotes: a,"b
// becomes "a,""b".
void AppendCsvField(std::string& out, std::string_view s) {
  if (s.find_first_of(",\"\n") == std::string_view::npos) {
    out.append(s);
    return;
  }
  out.push_back('"');
  for (char c : s) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

double Ms(double seconds) { return seconds * 1000.0; }

}  // namespace

// An empty path gives a recorder without a file, which is no error. An existing file is
// overwritten. The format is read from the recorder's own settings, since the constructor may have
// changed it by the extension.
Result<std::unique_ptr<FrameProfileRecorder>> FrameProfileRecorder::Open(const FrameProfileSettings& settings) {
  std::unique_ptr<FrameProfileRecorder> r(new FrameProfileRecorder(settings));
  if (!settings.path.empty()) {
    r->file_ = std::fopen(settings.path.c_str(), "wb");
    if (!r->file_) return Fail("profile file {}: cannot open for writing: {}", settings.path, std::strerror(errno));
    if (r->settings_.format == ProfileFormat::Csv) std::fputs("frame,kind,name,ms\n", r->file_);
  }
  return r;
}

FrameProfileRecorder::FrameProfileRecorder(const FrameProfileSettings& settings) : settings_(settings) {
  // The extension can only switch to CSV; a format already set to CSV stays so under any other
  // extension.
  if (settings_.formatFromExtension && EndsWithCsv(settings_.path)) settings_.format = ProfileFormat::Csv;
  frameSeconds_.reserve(settings_.expectedFrames);
  line_.reserve(4096);
}

FrameProfileRecorder::~FrameProfileRecorder() {
  if (file_) std::fclose(file_);
}

// Each entry is a heap object of its own, so the returned reference stays good when entries_
// grows. The name is copied because the view may not outlive the call.
FrameProfileRecorder::Entry& FrameProfileRecorder::NewEntry(bool isClass, std::string_view name, const ClassInfo* cls) {
  auto e = std::make_unique<Entry>();
  e->isClass = isClass;
  e->name = std::string(name);
  e->cls = cls;
  e->samples.reserve(settings_.expectedFrames);
  // A name that first appears now was 0 in every earlier frame.
  e->samples.assign(frameSeconds_.size(), 0.0f);
  entries_.push_back(std::move(e));
  return *entries_.back();
}

// Skips class entries, so a section and a class of the same name are counted apart.
FrameProfileRecorder::Entry& FrameProfileRecorder::EntryFor(std::string_view name) {
  for (auto& e : entries_)
    if (!e->isClass && e->name == name) return *e;
  return NewEntry(false, name, nullptr);
}

// Matches by address, not name: two classes with equal names get separate entries. Section entries
// hold null and cannot match.
FrameProfileRecorder::Entry& FrameProfileRecorder::EntryFor(const ClassInfo& cls) {
  for (auto& e : entries_)
    if (e->cls == &cls) return *e;
  return NewEntry(true, cls.name(), &cls);
}

void FrameProfileRecorder::BeginFrame(long long frame) {
  frame_ = frame;
  inFrame_ = true;
  // Entries live on from frame to frame; only the running sums and marks start anew.
  for (auto& e : entries_) {
    e->current = 0;
    e->touched = false;
  }
}

void FrameProfileRecorder::AddSection(std::string_view name, double seconds) {
  if (!inFrame_) return;
  Entry& e = EntryFor(name);
  e.current += seconds;
  // Marked even when the time is 0, so that WriteFrame lists each section that was reported.
  e.touched = true;
}

void FrameProfileRecorder::AddClass(const ClassInfo& cls, double seconds) {
  if (!inFrame_) return;
  Entry& e = EntryFor(cls);
  e.current += seconds;
  e.touched = true;
}

void FrameProfileRecorder::EndFrame(double frameSeconds) {
  if (!inFrame_) return;
  inFrame_ = false;
  frameSeconds_.push_back(float(frameSeconds));
  // Entries not touched in this frame get a 0 sample, which keeps all sample lists as long as
  // frameSeconds_.
  for (auto& e : entries_) e->samples.push_back(float(e->current));
  if (file_) WriteFrame(frame_, frameSeconds);
}

// Writes only touched entries, in the order they first appeared. line_ is a member so that its
// memory is reused. The back inserter always adds at the end, so it mixes freely with direct
// appends.
void FrameProfileRecorder::WriteFrame(long long frame, double frameSeconds) {
  line_.clear();
  auto out = std::back_inserter(line_);
  if (settings_.format == ProfileFormat::JsonLines) {
    // Doubled braces are fmt's escape for a single one. Sections and classes share entries_, hence
    // one pass for each JSON object.
    fmt::format_to(out, "{{\"type\":\"frame\",\"frame\":{},\"ms\":{:.4f},\"sections\":{{", frame, Ms(frameSeconds));
    bool first = true;
    for (auto& e : entries_) {
      if (e->isClass || !e->touched) continue;
      if (!first) line_.push_back(',');
      first = false;
      AppendJsonString(line_, e->name);
      fmt::format_to(out, ":{:.4f}", Ms(e->current));
    }
    line_.append("},\"classes\":{");
    first = true;
    for (auto& e : entries_) {
      if (!e->isClass || !e->touched) continue;
      if (!first) line_.push_back(',');
      first = false;
      AppendJsonString(line_, e->name);
      fmt::format_to(out, ":{:.4f}", Ms(e->current));
    }
    line_.append("}}\n");
  } else {
    // Frame 12 at 0.0166667 s gives "12,frame,frame,16.6667".
    fmt::format_to(out, "{},frame,frame,{:.4f}\n", frame, Ms(frameSeconds));
    for (auto& e : entries_) {
      if (!e->touched) continue;
      fmt::format_to(out, "{},{},", frame, e->isClass ? "class" : "section");
      AppendCsvField(line_, e->name);
      fmt::format_to(out, ",{:.4f}\n", Ms(e->current));
    }
  }
  std::fwrite(line_.data(), 1, line_.size(), file_);
}

// The samples include the zeros of frames where the entry did not appear, so mean and median are
// per recorded frame, not per use.
ProfileStats FrameProfileRecorder::StatsOf(std::string_view kind, std::string_view name,
                                           const std::vector<float>& samples) const {
  ProfileStats s;
  s.kind = std::string(kind);
  s.name = std::string(name);
  s.frames = static_cast<long long>(samples.size());
  // The indexing and division below need at least one sample.
  if (samples.empty()) return s;
  std::vector<float> sorted(samples);
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  for (float v : sorted) s.totalSeconds += v;
  s.meanSeconds = s.totalSeconds / double(n);
  // An even count takes the middle two: 1, 2, 3, 10 gives 2.5.
  s.medianSeconds = n % 2 ? sorted[n / 2] : 0.5 * (double(sorted[n / 2 - 1]) + double(sorted[n / 2]));
  // Nearest rank: the smallest sample with at least 99 % of the samples at or below it.
  const size_t rank = size_t(std::ceil(0.99 * double(n)));
  // With 150 samples the rank is 149, so index 148; with 10 it is 10, the maximum.
  s.p99Seconds = sorted[std::max<size_t>(rank, 1) - 1];
  s.maxSeconds = sorted.back();
  double frameTotal = 0;
  for (float v : frameSeconds_) frameTotal += v;
  // Part of the summed frame time: 2 s out of 10 s is 0.2.
  s.share = frameTotal > 0 ? s.totalSeconds / frameTotal : 0;
  return s;
}

std::vector<ProfileStats> FrameProfileRecorder::Summary() const {
  std::vector<ProfileStats> out;
  out.push_back(StatsOf("frame", "frame", frameSeconds_));
  for (auto& e : entries_)
    if (!e->isClass) out.push_back(StatsOf("section", e->name, e->samples));
  // Only the part from here on is sorted, by falling total. The frame row stays first and the
  // sections keep their order of first appearance.
  const size_t firstClass = out.size();
  for (auto& e : entries_)
    if (e->isClass) out.push_back(StatsOf("class", e->name, e->samples));
  std::stable_sort(out.begin() + std::ptrdiff_t(firstClass), out.end(),
                   [](const ProfileStats& a, const ProfileStats& b) { return a.totalSeconds > b.totalSeconds; });
  return out;
}

// For "frame" the name is ignored. An unknown kind or name gives null; among classes of equal name
// the first entry is returned.
std::unique_ptr<ProfileStats> FrameProfileRecorder::Find(std::string_view kind, std::string_view name) const {
  if (kind == "frame") return std::make_unique<ProfileStats>(StatsOf("frame", "frame", frameSeconds_));
  const bool isClass = kind == "class";
  if (!isClass && kind != "section") return nullptr;
  for (auto& e : entries_)
    if (e->isClass == isClass && e->name == name) return std::make_unique<ProfileStats>(StatsOf(kind, e->name, e->samples));
  return nullptr;
}

void FrameProfileRecorder::WriteSummary() {
  if (!file_) return;
  const std::vector<ProfileStats> summary = Summary();
  std::string text;
  auto out = std::back_inserter(text);
  for (const ProfileStats& s : summary) {
    if (settings_.format == ProfileFormat::JsonLines) {
      text.append("{\"type\":\"summary\",\"kind\":");
      AppendJsonString(text, s.kind);
      text.append(",\"name\":");
      AppendJsonString(text, s.name);
      fmt::format_to(out,
                     ",\"frames\":{},\"median_ms\":{:.4f},\"p99_ms\":{:.4f},\"mean_ms\":{:.4f},\"max_ms\":{:.4f},"
                     "\"total_ms\":{:.3f},\"share\":{:.4f}}}\n",
                     s.frames, Ms(s.medianSeconds), Ms(s.p99Seconds), Ms(s.meanSeconds), Ms(s.maxSeconds),
                     Ms(s.totalSeconds), s.share);
    } else {
      // Summary rows keep the four CSV columns: the frame column holds the sample count and the
      // kind is prefixed, as in "600,median:section,draw,1.2000".
      for (const auto& [stat, value] : {std::pair{"median", s.medianSeconds}, std::pair{"p99", s.p99Seconds}}) {
        fmt::format_to(out, "{},{}:{},", s.frames, stat, s.kind);
        AppendCsvField(text, s.name);
        fmt::format_to(out, ",{:.4f}\n", Ms(value));
      }
    }
  }
  std::fwrite(text.data(), 1, text.size(), file_);
  if (std::fflush(file_) != 0) log::Error("profile file {}: write failed: {}", settings_.path, std::strerror(errno));
}

// Entries and their names stay, so until the next frame Summary lists them with 0 frames. Clearing
// all sample lists together keeps their lengths equal. A frame in progress is dropped, as its
// EndFrame then returns at once; the file is not touched.
void FrameProfileRecorder::Reset() {
  frameSeconds_.clear();
  for (auto& e : entries_) e->samples.clear();
  inFrame_ = false;
}

}  // namespace tb
