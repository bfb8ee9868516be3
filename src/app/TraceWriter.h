#pragma once
// Writes the trace: one JSON record per line — "frame" records every N frames, "event" records
// for every battle event, "log" records for every log line.
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>

#include "platform/json/Result.h"

namespace tb {

class TraceWriter {
 public:
  // Fills the battle part of a frame record (tanks, score, money).
  using FrameFiller = std::function<void(nlohmann::ordered_json& record)>;

  static Result<std::unique_ptr<TraceWriter>> Open(const std::string& file, int every);
  ~TraceWriter();

  void SetFrameFiller(FrameFiller filler) { filler_ = std::move(filler); }
  // Called after each frame.
  void AfterFrame();
  // While paused nothing is written (frames the trace already holds, run again).
  void SetPaused(bool paused) { paused_ = paused; }

 private:
  TraceWriter() = default;
  void Write(const nlohmann::ordered_json& record);

  std::ofstream out_;
  std::string file_;
  int every_ = 40;
  int logSink_ = 0;
  bool paused_ = false;
  FrameFiller filler_;
};

}  // namespace tb
