/*
 * Turns a recorded session into text with one JSON record per line, and back. Writing goes in a
 * fixed order: header, frame lines, an outcome if there is one, and an end record whose checksum
 * covers all bytes before it. ParseReplay checks the end record first, then the header's format
 * and build, and only then reads the frames. The input of all frames lies in one events array,
 * into which each frame points with an offset and a count.
 */
#include "app/ReplayFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/storage/Files.h"
#include "platform/storage/SystemInfo.h"

namespace tb {
namespace {

using Json = nlohmann::ordered_json;

// A record's "type" names its kind; a record whose "type" is not text is of no kind.
bool IsRecord(const Json& j, std::string_view type) {
  if (!j.is_object()) return false;
  const auto it = j.find("type");
  return it != j.end() && it->is_string() && it->get_ref<const std::string&>() == type;
}

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs 3 bytes into 24 bits and writes them as four digits of 6 bits. Bytes missing at the end
// count as 0 and their digits become '='. The single byte 77 gives the digits 19 and 16, so the
// text is "TQ==".
std::string Base64(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    // The casts matter where char is signed: a byte above 127 would otherwise fill the upper bits
    // of v.
    const uint32_t b0 = uint8_t(in[i]), b1 = i + 1 < in.size() ? uint8_t(in[i + 1]) : 0,
                   b2 = i + 2 < in.size() ? uint8_t(in[i + 2]) : 0;
    const uint32_t v = b0 << 16 | b1 << 8 | b2;
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += i + 1 < in.size() ? kBase64[v >> 6 & 63] : '=';
    out += i + 2 < in.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

// Takes padded base64 only; a space or line break is refused like any other character outside the
// alphabet. After a false return, out may hold the part decoded so far.
bool FromBase64(std::string_view in, std::string& out) {
  if (in.size() % 4 != 0) return false;
  out.clear();
  out.reserve(in.size() / 4 * 3);
  for (size_t i = 0; i < in.size(); i += 4) {
    uint32_t v = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = in[i + k];
      uint32_t d = 0;
      // Padding is accepted only in the last two places of the last group. Elsewhere '=' reaches
      // the lookup below and fails, as the alphabet does not contain it.
      if (c == '=' && i + 4 == in.size() && k >= 2) {
        ++pad;
      } else {
        if (pad) return false;  // data after padding
        const size_t at = kBase64.find(c);
        if (at == std::string_view::npos) return false;
        d = uint32_t(at);
      }
      v = v << 6 | d;
    }
    // Each '=' takes one byte off the group: "TQ==" makes v 0x4D0000 with pad 2, so only 0x4D,
    // which is 77, is written.
    out += char(v >> 16 & 0xFF);
    if (pad < 2) out += char(v >> 8 & 0xFF);
    if (pad < 1) out += char(v & 0xFF);
  }
  return true;
}

// ReadEvent takes these six values by their index, so the order here and there must change
// together.
Json EventJson(const InputEvent& e) {
  return Json::array({InputEventKindName(e.kind), e.id, e.down ? 1 : 0, e.value, e.position.x, e.position.y});
}

bool Finite(double v) { return std::isfinite(v); }

// Reads one input event; false with why when it is not one.
bool ReadEvent(const Json& j, InputEvent& out, std::string& why) {
  // The comma expression sets why and then returns false, here and in the tests below.
  if (!j.is_array() || j.size() != 6) return why = "an input event is an array of 6 values", false;
  if (!j[0].is_string() || !InputEventKindFromName(j[0].get<std::string>(), out.kind))
    return why = "unknown input event kind", false;
  if (!j[1].is_number_integer()) return why = "an input event's id must be an integer", false;
  // Read as 64 bits so the range can be tested before narrowing: 2147483647 passes, 2147483648 is
  // refused.
  const int64_t id = j[1].get<int64_t>();
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max())
    return why = "an input event's id is out of range", false;
  if (!j[2].is_number_integer() || (j[2] != 0 && j[2] != 1)) return why = "an input event's down flag must be 0 or 1", false;
  // Within float range: a larger number would not survive the conversion.
  for (size_t i = 3; i < 6; ++i)
    if (!j[i].is_number() || !Finite(j[i].get<double>()) || std::fabs(j[i].get<double>()) > 1e30)
      return why = "an input event's value and position must be numbers of at most 1e30", false;
  out.id = int(id);
  out.down = j[2] == 1;
  out.value = j[3].get<float>();
  out.position = {j[4].get<float>(), j[5].get<float>()};
  // For this kind both id and value are pixel counts, held to the same range as the header's
  // "screen".
  if (out.kind == InputEventKind::ScreenSize && (out.id < 1 || out.id > 16384 || out.value < 1 || out.value > 16384))
    return why = "a screen size must be 1..16384 pixels", false;
  return true;
}

// The range is tested on the double, before the value is narrowed to float. A frame time of 0 is
// valid, and out stays untouched on failure.
bool ReadDt(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double dt = j.get<double>();
  if (!Finite(dt) || dt < 0 || dt > 86400) return false;
  out = j.get<float>();
  return true;
}

// Reads the header line's members into h; the error says which member is wrong.
Result<void> ReadHeader(const Json& j, ReplayHeader& h) {
  auto str = [&](const char* key, std::string& out) -> Result<void> {
    // contains comes first in this and the later tests because operator[] on a const object must
    // not be given a missing key.
    if (!j.contains(key) || !j[key].is_string()) return Fail("\"{}\" must be a string", key);
    out = j[key].get<std::string>();
    return {};
  };
  if (Result<void> r = str("scene", h.scene); !r) return r;
  if (Result<void> r = str("battle", h.battle); !r) return r;
  if (Result<void> r = str("date", h.date); !r) return r;
  if (Result<void> r = str("language", h.language); !r) return r;
  if (h.scene.empty()) return Fail("\"scene\" is empty");
  if (!SystemInfo::ParseDate(h.date)) return Fail("\"date\" is not a date as YYYY-MM-DD");
  bool knownLanguage = false;
  for (std::string_view name : SystemInfo::LanguageNames()) knownLanguage |= name == h.language;
  if (!knownLanguage) return Fail("\"language\" names no system language");
  // The parser types a whole number without a minus sign as unsigned, so -1 and 1.0 are both
  // refused.
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return Fail("\"seed\" must be an unsigned integer");
  h.seed = j["seed"].get<uint64_t>();
  if (!j.contains("battleStartFrame") || !j["battleStartFrame"].is_number_integer() || j["battleStartFrame"].get<int64_t>() < 0)
    return Fail("\"battleStartFrame\" must be a frame number");
  h.battleStartFrame = j["battleStartFrame"].get<long long>();
  const Json* screen = j.contains("screen") ? &j["screen"] : nullptr;
  if (!screen || !screen->is_array() || screen->size() != 2 || !(*screen)[0].is_number_integer() ||
      !(*screen)[1].is_number_integer())
    return Fail("\"screen\" must be [width, height]");
  h.width = (*screen)[0].get<int>();
  h.height = (*screen)[1].get<int>();
  if (h.width < 1 || h.width > 16384 || h.height < 1 || h.height > 16384) return Fail("\"screen\" must be 1..16384 pixels");
  if (!j.contains("maxDeltaTime") || !j["maxDeltaTime"].is_number() || !Finite(j["maxDeltaTime"].get<double>()) ||
      j["maxDeltaTime"].get<double>() <= 0 || j["maxDeltaTime"].get<double>() > 3600)
    return Fail("\"maxDeltaTime\" must be a positive number of seconds");
  h.maxDeltaTime = j["maxDeltaTime"].get<float>();
  if (!j.contains("headless") || !j["headless"].is_boolean()) return Fail("\"headless\" must be true or false");
  h.headless = j["headless"].get<bool>();
  if (!j.contains("files") || !j["files"].is_object()) return Fail("\"files\" must be an object");
  for (const auto& [name, value] : j["files"].items()) {
    // No folder exists yet at this point; the root only serves to test the form of the name.
    // ReplayDataFolder::Create resolves the name again inside the real folder.
    if (!ResolveInside("/", name)) return Fail("\"files\": \"{}\" is not a plain file name", name);
    if (std::find(std::begin(kReplayDataFiles), std::end(kReplayDataFiles), name) == std::end(kReplayDataFiles))
      return Fail("\"files\": \"{}\" is not one of the data folder's files a replay carries", name);
    if (!value.is_string()) return Fail("\"files\": \"{}\" is not base64 text", name);
    const std::string& text = value.get_ref<const std::string&>();
    // Measured before decoding, then exactly.
    const auto tooLarge = [&file = name] {
      return Fail("\"files\": \"{}\" is larger than {} bytes", file, kMaxReplayDataFileBytes);
    };
    // This is the base64 length of the largest file allowed. With a limit of 10 bytes it would be
    // 16 characters, which can decode to as many as 12 bytes, so the exact size is tested again
    // after decoding.
    if (text.size() > (kMaxReplayDataFileBytes + 2) / 3 * 4) return tooLarge();
    ReplayFileEntry entry{name, {}};
    if (!FromBase64(text, entry.bytes)) return Fail("\"files\": \"{}\" is not base64 text", name);
    if (entry.bytes.size() > kMaxReplayDataFileBytes) return tooLarge();
    h.files.push_back(std::move(entry));
  }
  return {};
}

}  // namespace

void Replay::AddFrame(float dt, std::span<const InputEvent> input) {
  // Must come before the insert, so that the offset points at the frame's first event. With 5
  // events stored and 2 passed in, the frame gets offset 5 and count 2, and 7 events are stored
  // afterwards.
  frames.push_back({dt, uint32_t(events.size()), uint32_t(input.size())});
  events.insert(events.end(), input.begin(), input.end());
}

// Mixes in one byte at a time, xor first and then multiply, wrapping modulo 2^64, so the order of
// the bytes counts. Both constants belong to the file format and to the build version: with either
// changed, replays already recorded are refused.
uint64_t ReplayChecksum(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : bytes) {
    // As an unsigned byte, so the result is the same whether char is signed or not.
    h ^= uint8_t(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string SerializeReplayHeader(const ReplayHeader& h) {
  // ReadHeader and ParseReplay look these members up by name and refuse a header that lacks one or
  // has it in another type.
  Json header = {{"type", "replay"},        {"format", h.format},
                 {"build", h.build},        {"scene", h.scene},
                 {"battle", h.battle},      {"battleStartFrame", h.battleStartFrame},
                 {"seed", h.seed},          {"date", h.date},
                 {"language", h.language},  {"screen", Json::array({h.width, h.height})},
                 {"maxDeltaTime", h.maxDeltaTime}, {"headless", h.headless}};
  Json files = Json::object();
  for (const ReplayFileEntry& f : h.files) files[f.name] = Base64(f.bytes);
  header["files"] = std::move(files);
  // Text that is not valid UTF-8 gets replacement characters instead of making dump throw. The
  // compact form keeps the record on one line, since JSON escapes line breaks inside strings.
  std::string out = header.dump(-1, ' ', false, Json::error_handler_t::replace);
  out += '\n';
  return out;
}

// Appends the frames from index from on, so a recording can be written piece by piece. A run of
// equal frames split between two calls becomes two lines that read back as the same frames.
void SerializeReplayFrames(const Replay& replay, size_t from, std::string& out) {
  // Frames without input and with the frame time of the frame before share one line.
  for (size_t i = from; i < replay.frames.size();) {
    const Replay::Frame& f = replay.frames[i];
    if (f.eventCount > 0) {
      // A finite float widens to double exactly and is written with enough digits to read back
      // unchanged, so playback gets the frame time that was recorded.
      Json line = {{"dt", f.dt}, {"input", Json::array()}};
      for (const InputEvent& e : replay.InputOf(i)) line["input"].push_back(EventJson(e));
      out += line.dump();
      out += '\n';
      ++i;
      continue;
    }
    // Counts the run starting at i; the times must be exactly equal, as the line holds one for
    // all. Four frames of 0.5 s with input only in the third give a line with n 2, an input line
    // and a line with n 1.
    size_t n = 1;
    while (i + n < replay.frames.size() && replay.frames[i + n].eventCount == 0 && replay.frames[i + n].dt == f.dt) ++n;
    out += Json{{"dt", f.dt}, {"n", n}}.dump();
    out += '\n';
    i += n;
  }
}

std::string SerializeReplayOutcome(const std::optional<ReplayOutcome>& o) {
  // Without an outcome no record is written, and ParseReplay then leaves replay.outcome unset.
  if (!o) return {};
  return Json{{"type", "outcome"},  {"friendLosses", o->friendLosses}, {"enemyLosses", o->enemyLosses},
              {"finished", o->finished}, {"won", o->won},                 {"money", o->money}}
             .dump() +
         '\n';
}

// The first argument must be all the bytes written before this record, an outcome line included,
// because ParseReplay computes the check over that same span. frameCount counts frames, not lines.
std::string ReplayEndRecord(std::string_view headerAndFrames, size_t frameCount) {
  return Json{{"type", "end"}, {"frames", frameCount}, {"check", fmt::format("{:016x}", ReplayChecksum(headerAndFrames))}}
             .dump() +
         '\n';
}

std::string SerializeReplay(const Replay& replay) {
  std::string out = SerializeReplayHeader(replay.header);
  SerializeReplayFrames(replay, 0, out);
  out += SerializeReplayOutcome(replay.outcome);
  // The record is built before out grows, so the check does not include the end record itself.
  out += ReplayEndRecord(out, replay.frames.size());
  return out;
}

// Another format or another build gets a message of its own; each other refusal is reported as
// damage with a line number. The replay is returned whole or not at all.
Result<Replay> ParseReplay(std::string_view bytes, std::string_view file, std::string_view expectedBuild) {
  auto damaged = [&](size_t line, std::string_view why) {
    return Fail("replay {}: the file is damaged (line {}: {})", file, line, why);
  };
  auto lineOf = [&](size_t offset) { return size_t(std::count(bytes.begin(), bytes.begin() + ptrdiff_t(offset), '\n')) + 1; };
  // JSON readers stop at a NUL byte: what follows one would go unread.
  if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos)
    return damaged(lineOf(nul), fmt::format("a NUL byte at byte offset {}", nul));
  // The last line is the end record; its check covers every byte before it.
  if (bytes.empty() || bytes.back() != '\n') return damaged(0, "it does not end with a complete line");
  // Starting at size - 2 skips the final line break and finds the one before the last line. In
  // "H\nF\nE\n", 6 bytes long, the search starts at 4 and finds 3, so the body is the first 4
  // bytes.
  const size_t endStart = bytes.rfind('\n', bytes.size() - 2);
  const std::string_view body = endStart == std::string_view::npos ? std::string_view() : bytes.substr(0, endStart + 1);
  if (body.empty()) return damaged(1, "no header and no frames");
  const size_t lineCount = size_t(std::count(bytes.begin(), bytes.end(), '\n'));
  // With false as the last argument, parse returns a discarded value for broken JSON instead of
  // throwing.
  const Json end = Json::parse(bytes.substr(body.size()), nullptr, false);
  if (end.is_discarded() || !IsRecord(end, "end") || !end.contains("frames") ||
      !end["frames"].is_number_unsigned() || !end.contains("check") || !end["check"].is_string())
    return damaged(lineCount, "the last line is not the end record");
  if (end["check"].get<std::string>() != fmt::format("{:016x}", ReplayChecksum(body)))
    return damaged(lineCount, "the check does not match the content");
  const uint64_t frameTotal = end["frames"].get<uint64_t>();
  // Tested before the count reaches reserve below, which would ask for memory for that many frames
  // at once.
  if (frameTotal > kMaxReplayFrames)
    return damaged(lineCount, fmt::format("{} frames is more than a replay holds ({})", frameTotal, kMaxReplayFrames));

  Replay replay;
  size_t lineNo = 0;
  size_t pos = 0;
  auto nextLine = [&](std::string_view& out) {
    if (pos >= body.size()) return false;
    // The body ends with a line break, so one is found for each line. lineNo is then the number of
    // the line handed out, 1 for the header.
    const size_t nl = body.find('\n', pos);
    out = body.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    return true;
  };
  std::string_view text;
  nextLine(text);
  const Json header = Json::parse(text, nullptr, false);
  if (header.is_discarded() || !IsRecord(header, "replay"))
    return damaged(1, "the first line is not a replay header");
  if (!header.contains("format") || !header["format"].is_number_integer()) return damaged(1, "no format number");
  replay.header.format = header["format"].get<int>();
  // Format and build are settled before ReadHeader looks at the other members, so a replay from
  // elsewhere is reported as such and not as damaged.
  if (replay.header.format != kReplayFormat)
    return Fail("replay {}: written in replay format {}; this build reads format {}", file, replay.header.format, kReplayFormat);
  if (!header.contains("build") || !header["build"].is_string()) return damaged(1, "no build version");
  replay.header.build = header["build"].get<std::string>();
  if (replay.header.build != expectedBuild)
    return Fail("replay {}: recorded by another build of the game ({}); this build is {} and plays only its own replays",
                file, replay.header.build, expectedBuild);
  // The JSON library throws when a value is read as a type it does not have; the catch below turns
  // that into damage at the current line.
  try {
    if (Result<void> r = ReadHeader(header, replay.header); !r) return damaged(1, r.error());
    replay.frames.reserve(size_t(frameTotal));
    while (nextLine(text)) {
      if (text.size() > kMaxReplayLineBytes)
        return damaged(lineNo, fmt::format("a line of {} bytes is longer than a frame record may be", text.size()));
      const Json j = Json::parse(text, nullptr, false);
      if (IsRecord(j, "outcome")) {
        // nextLine has already moved pos past this line, so anything left in the body follows the
        // outcome. This rules out a second outcome too.
        if (pos < body.size()) return damaged(lineNo, "the outcome must be the last line before the end record");
        auto integer = [&](const char* key) { return j.contains(key) && j[key].is_number_integer(); };
        auto flag = [&](const char* key) { return j.contains(key) && j[key].is_boolean(); };
        if (!integer("friendLosses") || !integer("enemyLosses") || !integer("money") || !flag("finished") || !flag("won"))
          return damaged(lineNo, "an outcome has the losses and money as integers, finished and won as true or false");
        replay.outcome = ReplayOutcome{j["friendLosses"].get<int>(), j["enemyLosses"].get<int>(), j["finished"].get<bool>(),
                                       j["won"].get<bool>(), j["money"].get<int>()};
        continue;
      }
      float dt = 0;
      if (j.is_discarded() || !j.is_object() || !j.contains("dt") || !ReadDt(j["dt"], dt))
        return damaged(lineNo, "not a frame record with a frame time \"dt\" of 0..86400 seconds");
      if (j.contains("n")) {
        // The subtraction cannot wrap, as this test and the one for input lines keep the frames
        // read within the total. With 10 frames in total and 7 read, n may be at most 3.
        if (!j["n"].is_number_unsigned() || j["n"].get<uint64_t>() < 1 ||
            j["n"].get<uint64_t>() > frameTotal - replay.frames.size())
          return damaged(lineNo, "\"n\" must be a count of frames within the total");
        for (uint64_t k = j["n"].get<uint64_t>(); k > 0; --k) replay.frames.push_back({dt, uint32_t(replay.events.size()), 0});
        continue;
      }
      // An empty "input" is refused because the writer puts frames without input into "n" lines.
      if (!j.contains("input") || !j["input"].is_array() || j["input"].empty())
        return damaged(lineNo, "a frame record needs \"n\" or a non-empty \"input\"");
      if (replay.frames.size() >= frameTotal) return damaged(lineNo, "more frames than the end record counts");
      // Same layout as in AddFrame: the offset is taken before the events go in, and the count is
      // the growth afterwards.
      const size_t first = replay.events.size();
      for (const Json& e : j["input"]) {
        InputEvent event;
        std::string why;
        if (!ReadEvent(e, event, why)) return damaged(lineNo, why);
        replay.events.push_back(event);
      }
      replay.frames.push_back({dt, uint32_t(first), uint32_t(replay.events.size() - first)});
    }
  } catch (const nlohmann::json::exception& e) {
    return damaged(lineNo, e.what());
  }
  // The tests in the loop stop too many frames; this one finds too few.
  if (replay.frames.size() != frameTotal)
    return damaged(lineCount, fmt::format("{} frames where the end record counts {}", replay.frames.size(), frameTotal));
  if (replay.frames.empty()) return damaged(lineCount, "no frames");
  return replay;
}

Result<Replay> LoadReplay(const std::filesystem::path& file, std::string_view expectedBuild) {
  Result<std::string> bytes = ReadTextFile(file);
  if (!bytes) return Fail("replay: {}", bytes.error());
  return ParseReplay(*bytes, file.string(), expectedBuild);
}

}  // namespace tb
