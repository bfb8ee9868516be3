#pragma once
// The engine's log: error, warning and information lines on standard error, each prefixed with
// its level. Tests capture lines through a sink; the trace writer records them as well.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tb::log {

enum class Level { Error = 0, Warning = 1, Info = 2, Debug = 3 };

std::string_view LevelName(Level level);
// Parses "error", "warning", "info" or "debug"; false for anything else.
bool ParseLevel(std::string_view text, Level& outLevel);

// Lines above this level are dropped. Default: Info.
void SetMaxLevel(Level level);
Level MaxLevel();

// A sink sees every line that passes the level filter, after it was printed.
using Sink = std::function<void(Level, std::string_view)>;
// Adds a sink and returns its id for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);
// Silences standard error (tests that provoke errors on purpose keep their output readable).
void SetEchoToStderr(bool echo);

void Write(Level level, std::string_view text);

template <class... Args> void Error(fmt::format_string<Args...> f, Args&&... args) {
  Write(Level::Error, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void Warning(fmt::format_string<Args...> f, Args&&... args) {
  Write(Level::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void Info(fmt::format_string<Args...> f, Args&&... args) {
  if (MaxLevel() >= Level::Info) Write(Level::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args> void Debug(fmt::format_string<Args...> f, Args&&... args) {
  if (MaxLevel() >= Level::Debug) Write(Level::Debug, fmt::format(f, std::forward<Args>(args)...));
}

// Collects lines while alive (tests).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  struct Line { Level level; std::string text; };
  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  int Count(Level level) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  int id_;
};

}  // namespace tb::log
