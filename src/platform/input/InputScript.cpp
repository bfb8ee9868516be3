/*
 * Turns the JSON text of an input script into a time-sorted list of actions, or into one message
 * that joins the problems found. Parse checks the outer object first and stops at once if that is
 * wrong; after that it walks the actions and gathers errors instead of stopping. For each action
 * it finds the verb, checks the time, rejects fields the verb does not use, then reads the verb's
 * own value through an ActionReader. A script with even one error is refused as a whole.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/input/KeyCodes.h"
#include "platform/json/Json.h"
#include "platform/storage/Files.h"

namespace tb {
namespace {

using nlohmann::json;

constexpr int kMaxFinger = 63;
// Tested before each action, not after each error, so the last action read may push the total past
// 20.
constexpr size_t kMaxErrors = 20;

struct Verb {
  const char* key;
  ScriptVerb verb;
};
// An action's verb is found by looking for these keys in its object. VerbName reads the same table
// backwards.
constexpr Verb kVerbs[] = {{"down", ScriptVerb::Down},         {"move", ScriptVerb::Move},
                           {"up", ScriptVerb::Up},             {"tap", ScriptVerb::Tap},
                           {"key_down", ScriptVerb::KeyDown},  {"key_up", ScriptVerb::KeyUp},
                           {"screenshot", ScriptVerb::Screenshot}, {"quit", ScriptVerb::Quit}};

// Bound to one action: it supplies the file and index for each message and appends to the error
// list shared by the whole Parse call. A reader that fails reports the error itself, so callers
// need not.
class ActionReader {
 public:
  ActionReader(std::string_view file, size_t index, std::vector<std::string>& errors)
      : file_(file), index_(index), errors_(errors) {}

  // An empty field name means the action as a whole is at fault, so the message leaves the field
  // out.
  void Error(std::string_view field, const std::string& what) {
    if (field.empty()) errors_.push_back(fmt::format("{}: action {}: {}", file_, index_, what));
    else errors_.push_back(fmt::format("{}: action {}, field \"{}\": {}", file_, index_, field, what));
  }

  bool Number(const json& v, std::string_view field, double& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      Error(field, "must be a number");
      return false;
    }
    out = v.get<double>();
    return true;
  }

  bool Pair(const json& v, std::string_view field, Vector2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
        !std::isfinite(v[0].get<double>()) || !std::isfinite(v[1].get<double>())) {
      Error(field, "must be an array of two numbers [x, y]");
      return false;
    }
    out = Vector2(v[0].get<float>(), v[1].get<float>());
    return true;
  }

  bool Finger(const json& v, std::string_view field, int& out) {
    // Only JSON integers pass, so 1.0 is refused although its value is whole. The range is checked
    // as long long before the value is narrowed to int.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > kMaxFinger) {
      Error(field, fmt::format("must be a finger number from 0 to {}", kMaxFinger));
      return false;
    }
    out = v.get<int>();
    return true;
  }

  // A widget name or path, or a screen point.
  void Target(const json& v, std::string_view field, ScriptAction& a) {
    // Exactly one form is filled in: a name goes to a.widget, while a point leaves a.widget empty.
    // Playback tells them apart by that emptiness, so an empty name is refused here; otherwise it
    // would act as the point (0, 0).
    if (v.is_string()) {
      a.widget = v.get<std::string>();
      if (a.widget.empty()) Error(field, "must name a widget or give a point [x, y]");
      return;
    }
    if (!v.is_array()) {
      Error(field, "must name a widget or give a point [x, y]");
      return;
    }
    Pair(v, field, a.point);
  }

  void Key(const json& v, std::string_view field, ScriptAction& a) {
    if (!v.is_string()) {
      Error(field, "must be a key name such as \"tab\" or \"escape\"");
      return;
    }
    a.text = v.get<std::string>();
    // Resolved while loading, so a misspelt key is reported before the script starts and not in
    // the middle of a run.
    a.keyCode = KeyCodeFromName(a.text);
    if (a.keyCode == KeyCode::None) Error(field, fmt::format("\"{}\" is not a key name", a.text));
  }

  // A relative PNG file name without ".." parts or backslashes, so a script cannot write outside
  // the folder the run resolves it against.
  void ScreenshotFile(const json& v, std::string_view field, ScriptAction& a) {
    if (!v.is_string() || v.get<std::string>().empty()) {
      Error(field, "must be a file name ending in .png");
      return;
    }
    a.text = v.get<std::string>();
    const std::filesystem::path p(a.text);
    if (p.extension() != ".png") Error(field, "must be a file name ending in .png");
    // Where a backslash is an ordinary file name character, the path would not be split at it and
    // the ".." test below could not see the parts.
    if (p.is_absolute() || a.text.find('\\') != std::string::npos) Error(field, "must be a relative file name");
    // Compares whole path parts, so "a/../b.png" is refused but "a..b.png" is accepted.
    for (const auto& part : p)
      if (part == "..") {
        Error(field, "must not contain \"..\"");
        break;
      }
  }

 private:
  std::string_view file_;
  size_t index_;
  std::vector<std::string>& errors_;
};

}  // namespace

const char* VerbName(ScriptVerb verb) {
  for (const Verb& v : kVerbs)
    if (v.verb == verb) return v.key;
  return "?";
}

Result<InputScript> InputScript::Parse(std::string_view text, std::string_view file) {
  Result<json> parsed = ParseJson(text);
  if (!parsed) return Fail("{}: {}", file, parsed.error());
  const json& doc = *parsed;
  if (!doc.is_object() || !doc.contains("actions") || !doc["actions"].is_array())
    return Fail("{}: a script is an object with an \"actions\" array", file);
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "actions") return Fail("{}: unknown key \"{}\"", file, it.key());

  InputScript script;
  script.file = std::string(file);
  std::vector<std::string> errors;
  const json& list = doc["actions"];
  for (size_t i = 0; i < list.size() && errors.size() < kMaxErrors; ++i) {
    const json& e = list[i];
    ActionReader r(file, i, errors);
    if (!e.is_object()) {
      r.Error("", "must be an object");
      continue;
    }
    ScriptAction a;
    // Taken before the sort below, so later messages still point at the position in the file.
    a.index = static_cast<int>(i);
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs) {
      if (!e.contains(v.key)) continue;
      if (verb) r.Error("", fmt::format("has both \"{}\" and \"{}\"; one action does one thing", verb->key, v.key));
      verb = &v;
    }
    if (!verb) {
      r.Error("", "needs one of down, move, up, tap, key_down, key_up, screenshot, quit");
      // Without a verb there is no way to tell which other fields are allowed, so the rest of the
      // entry is not examined.
      continue;
    }
    a.verb = verb->verb;
    // The sign is tested only once Number has succeeded, so a bad value gives one error, not two.
    if (auto at = e.find("at"); at == e.end()) r.Error("at", "is missing");
    else if (r.Number(*at, "at", a.at) && a.at < 0) r.Error("at", "must not be negative");

    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& key = it.key();
      if (key == "at" || key == verb->key) continue;
      // "up" is left out because its own value is the finger: {"at": 1, "up": 1, "finger": 2} is
      // reported as a field that does not belong.
      const bool fingerOk = key == "finger" && (a.verb == ScriptVerb::Down || a.verb == ScriptVerb::Move ||
                                                a.verb == ScriptVerb::Tap);
      const bool overOk = key == "over" && a.verb == ScriptVerb::Move;
      if (fingerOk) r.Finger(*it, key, a.finger);
      else if (overOk) {
        if (r.Number(*it, key, a.over) && a.over < 0) r.Error(key, "must not be negative");
      } else if (key == "finger" || key == "over") {
        r.Error(key, fmt::format("does not belong to a \"{}\" action", verb->key));
      } else {
        r.Error(key, "is not an action field");
      }
    }

    const json& v = e[verb->key];
    switch (a.verb) {
      case ScriptVerb::Down:
      case ScriptVerb::Tap: r.Target(v, verb->key, a); break;
      case ScriptVerb::Move: r.Pair(v, verb->key, a.point); break;
      case ScriptVerb::Up: r.Finger(v, verb->key, a.finger); break;
      case ScriptVerb::KeyDown:
      case ScriptVerb::KeyUp: r.Key(v, verb->key, a); break;
      case ScriptVerb::Screenshot: r.ScreenshotFile(v, verb->key, a); break;
      case ScriptVerb::Quit:
        // {"quit": false} is an error, not an action that does nothing.
        if (!v.is_boolean() || !v.get<bool>()) r.Error(verb->key, "must be true");
        break;
    }
    // Reached even when this action had errors; the list is then dropped by the check below.
    script.actions.push_back(std::move(a));
  }
  if (!errors.empty()) {
    std::string joined;
    for (const std::string& line : errors) joined += (joined.empty() ? "" : "\n") + line;
    return Failure{joined};
  }
  // Playback walks the list once, forwards, so it relies on this order. Stability matters when a
  // "down" and a "move" of the same finger share a time: the press must stay first or the move
  // finds no finger.
  std::stable_sort(script.actions.begin(), script.actions.end(),
                   [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
  return script;
}

Result<InputScript> InputScript::Load(const std::string& path) {
  // The path also serves as the file name in every later message.
  Result<std::string> text = ReadTextFile(path);
  if (!text) return Failure{text.error()};
  return Parse(*text, path);
}

}  // namespace tb
