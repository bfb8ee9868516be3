/*
 * Filters lines by level, prints them to standard error and passes them to registered sinks, all
 * through one State object. Capture is a sink that stores lines from its construction to its
 * destruction.
 */
#include "platform/log/Log.h"

#include <cstdio>
#include <vector>

namespace tb::log {
namespace {
struct State {
  Level maxLevel = Level::Info;
  bool echo = true;
  int nextId = 1;
  std::vector<std::pair<int, Sink>> sinks;
  bool writing = false;  // a sink that logs must not recurse into itself
};
// Built on first use, so logging works from the initializers of other static objects.
State& S() {
  static State s;
  return s;
}
}  // namespace

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::Error: return "error";
    case Level::Warning: return "warning";
    case Level::Info: return "info";
    case Level::Debug: return "debug";
  }
  return "info";
}

bool ParseLevel(std::string_view text, Level& outLevel) {
  for (Level l : {Level::Error, Level::Warning, Level::Info, Level::Debug}) {
    if (text == LevelName(l)) {
      outLevel = l;
      return true;
    }
  }
  return false;
}

void SetMaxLevel(Level level) { S().maxLevel = level; }
Level MaxLevel() { return S().maxLevel; }
void SetEchoToStderr(bool echo) { S().echo = echo; }

int AddSink(Sink sink) {
  // Ids count up and are not reused, so a stale id cannot remove someone else's sink.
  int id = S().nextId++;
  S().sinks.emplace_back(id, std::move(sink));
  return id;
}

void RemoveSink(int id) {
  auto& sinks = S().sinks;
  std::erase_if(sinks, [id](const auto& s) { return s.first == id; });
}

void Write(Level level, std::string_view text) {
  State& s = S();
  if (level > s.maxLevel) return;
  if (s.echo) {
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level).data(), int(text.size()), text.data());
  }
  // A line logged by a sink has already been echoed, if echo is on, but reaches no sink.
  if (s.writing) return;
  s.writing = true;
  // Copy: a sink may add or remove sinks.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(level, text);
  s.writing = false;
}

Capture::Capture() {
  // The sink holds this, so the object must stay where it is and the destructor must remove the
  // sink.
  id_ = AddSink([this](Level level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}
Capture::~Capture() { RemoveSink(id_); }

bool Capture::Contains(std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

int Capture::Count(Level level) const {
  int n = 0;
  for (auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace tb::log
