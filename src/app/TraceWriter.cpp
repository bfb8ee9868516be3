/*
 * Turns events, log lines and frame state into JSON text in a file. Open hooks a trace listener
 * and a log sink to the new writer, so those records are written as they arrive, while frame
 * records wait for a call to AfterFrame. All three paths end in Write, which drops them while
 * paused.
 */
#include "app/TraceWriter.h"

#include "platform/log/Log.h"
#include "platform/log/Trace.h"
#include "platform/scenes/SceneManager.h"
#include "platform/time/Time.h"

namespace tb {
namespace {
nlohmann::ordered_json ToJson(const trace::Value& v) {
  return std::visit(
      [](const auto& x) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Vector3>) return nlohmann::ordered_json::array({x.x, x.y, x.z});
        else return x;
      },
      v);
}
}  // namespace

Result<std::unique_ptr<TraceWriter>> TraceWriter::Open(const std::string& file, int every) {
  std::unique_ptr<TraceWriter> w(new TraceWriter());
  w->out_.open(file, std::ios::out | std::ios::trunc);
  if (!w->out_) return Fail("--trace {}: cannot open the file for writing", file);
  w->file_ = file;
  w->every_ = every;
  // The callbacks hold this bare pointer. The writer stays at one heap address when its unique_ptr
  // is handed on, and the destructor unhooks both.
  TraceWriter* self = w.get();
  trace::SetListener([self](std::string_view event, const std::vector<trace::Field>& fields) {
    nlohmann::ordered_json r = {{"type", "event"}, {"frame", Time::frameCount()}, {"time", Time::timeAsDouble()}, {"event", event}};
    for (const auto& [key, value] : fields) r[std::string(key)] = ToJson(value);
    self->Write(r);
  });
  w->logSink_ = log::AddSink([self](log::Level level, std::string_view text) {
    self->Write(nlohmann::ordered_json{{"type", "log"}, {"frame", Time::frameCount()}, {"level", log::LevelName(level)}, {"text", text}});
  });
  return w;
}

TraceWriter::~TraceWriter() {
  // Both callbacks go before the stream they write to is destroyed.
  trace::SetListener({});
  log::RemoveSink(logSink_);
  out_.flush();
}

void TraceWriter::AfterFrame() {
  // With every_ at 40, frames 40, 80 and 120 get a record. It must not be 0, as it divides here.
  if (paused_ || Time::frameCount() % every_ != 0) return;
  const SceneManager* scenes = SceneManager::Instance();
  nlohmann::ordered_json r = {{"type", "frame"},
                      {"frame", Time::frameCount()},
                      {"time", Time::timeAsDouble()},
                      {"realtime", Time::realtimeAsDouble()},
                      {"scene", scenes ? scenes->activeScene().name : ""},
                      {"timeScale", Time::timeScale()},
                      {"paused", Time::timeScale() == 0}};
  // The filler's fields follow the common ones, because ordered_json keeps insertion order.
  if (filler_) filler_(r);
  Write(r);
#ifdef __EMSCRIPTEN__
  out_.flush();  // the page reads the trace while the game runs
#endif
}

void TraceWriter::Write(const nlohmann::ordered_json& record) {
  if (paused_) return;
  // Invalid UTF-8 in a log text must not stop the trace.
  out_ << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace tb
