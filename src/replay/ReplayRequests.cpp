/*
 * All the static functions share one process-wide state. A request copies the last battle's name
 * into a pending slot and taking it empties that slot, so two requests before one take start a
 * single replay.
 */
#include "replay/ReplayRequests.h"

#include "platform/log/Log.h"

namespace tb {
namespace {
struct State {
  bool recording = false;
  std::string lastBattle;
  std::string requested;
};
State& S() {
  static State state;
  return state;
}
}  // namespace

void ReplayRequests::SetRecording(bool recording) { S().recording = recording; }
void ReplayRequests::SetLastBattle(std::string file) { S().lastBattle = std::move(file); }
const std::string& ReplayRequests::lastBattle() { return S().lastBattle; }

bool ReplayRequests::RequestLastBattle() {
  if (!S().recording) {
    log::Info("replay: a replay is playing; it does not start another");
    return false;
  }
  if (S().lastBattle.empty()) {
    log::Warning("replay: no battle has been recorded yet");
    return false;
  }
  S().requested = S().lastBattle;
  return true;
}

std::string ReplayRequests::TakeRequest() {
  std::string file = std::move(S().requested);
  // A moved-from string has an unspecified value, so this clear is what makes the next take return
  // empty.
  S().requested.clear();
  return file;
}

}  // namespace tb
