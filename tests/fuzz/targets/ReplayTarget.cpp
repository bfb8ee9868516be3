#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "Targets.h"
#include "app/ReplayDataFolder.h"
#include "app/ReplayFile.h"
#include "platform/log/Log.h"

namespace tb::fuzz {
namespace {
// The build the seeds name in their header: the parser refuses other builds' replays early.
constexpr std::string_view kBuild = "fuzz-build";

// The bytes with the end record's check made right, as a hostile file would have it: the
// frame count is kept from a last line that is an end record (else 0).
std::string Sealed(std::string_view bytes) {
  uint64_t frames = 0;
  if (bytes.size() > 1 && bytes.back() == '\n') {
    const size_t start = bytes.rfind('\n', bytes.size() - 2);
    const size_t from = start == std::string_view::npos ? 0 : start + 1;
    const nlohmann::json end = nlohmann::json::parse(bytes.substr(from), nullptr, false);
    if (end.is_object() && end.contains("type") && end["type"] == "end" && end.contains("frames") && end["frames"].is_number_unsigned()) {
      frames = end["frames"].get<uint64_t>();
      bytes = bytes.substr(0, from);
    }
  }
  std::string body(bytes);
  if (!body.empty() && body.back() != '\n') body += '\n';
  return body + ReplayEndRecord(body, size_t(frames));
}
}  // namespace

int Replay(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)ParseReplay(bytes, "fuzz.replay", kBuild);
  Result<tb::Replay> replay = ParseReplay(Sealed(bytes), "fuzz.replay", kBuild);
  if (!replay) return 0;
  // An accepted replay has its frames and their input in range, and lays out its saved files.
  for (size_t i = 0; i < replay->frames.size(); ++i) {
    const tb::Replay::Frame& f = replay->frames[i];
    if (size_t(f.firstEvent) + f.eventCount > replay->events.size()) __builtin_trap();
    (void)replay->InputOf(i);
  }
  (void)ReplayDataFolder::Create(replay->header.files, {});
  return 0;
}

}  // namespace tb::fuzz
