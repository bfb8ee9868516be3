/*
 * Turns the bindings JSON into a checked list of sources and targets, and turns a source back into
 * its written name. Load finds and reads the asset and hands the text to Parse, which stops at the
 * first problem and returns an error instead of a partial list. The parsers for single sources
 * look names up among the key names and SDL's controller names. Each entry must end with exactly
 * one source and one target, and that is judged after all its fields are read.
 */
#include "platform/input/InputBindings.h"

#include <SDL2/SDL_gamecontroller.h>

#include <cmath>

#include "platform/input/KeyCodes.h"
#include "platform/json/Json.h"
#include "platform/storage/Files.h"
#include "platform/storage/Paths.h"

namespace tb {
namespace {

using nlohmann::json;

int MouseButtonFromName(std::string_view name) {
  if (name == "left") return 0;
  if (name == "right") return 1;
  if (name == "middle") return 2;
  return -1;
}

}  // namespace

// A gamepad button, or an axis with an optional "+"/"-" suffix (triggers only go positive).
bool ParseGamepadSource(std::string_view text, InputBinding& b) {
  // An empty name is refused here, which also makes the back() call on the axis name valid further
  // down.
  if (text.empty() || text.size() > 64) return false;
  const std::string name(text);
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
  // Buttons are tried before axes, with the name exactly as written. The binding is written to
  // only after a lookup has succeeded, so a failed call leaves it untouched.
  if (button != SDL_CONTROLLER_BUTTON_INVALID) {
    b.source = BindingSource::GamepadButton;
    b.code = button;
    b.axisSign = 1;
    b.sourceName = "gamepad " + name;
    return true;
  }
  std::string axisName = name;
  int sign = 1;
  // A missing suffix means the positive direction: "leftx" and "leftx+" both give sign 1, while
  // "leftx-" gives -1. The suffix comes off because SDL is asked for the bare axis name.
  if (axisName.back() == '+' || axisName.back() == '-') {
    sign = axisName.back() == '-' ? -1 : 1;
    axisName.pop_back();
  }
  const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(axisName.c_str());
  if (axis == SDL_CONTROLLER_AXIS_INVALID) return false;
  const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // A trigger rests at zero and is pulled towards positive values, so "righttrigger-" could never
  // be held and is refused.
  if (trigger && sign < 0) return false;
  b.source = BindingSource::GamepadAxis;
  b.code = axis;
  b.axisSign = sign;
  b.sourceName = "gamepad " + name;
  return true;
}

bool ParseKeySource(std::string_view name, InputBinding& b) {
  const int code = KeyCodeFromName(name);
  if (code == KeyCode::None) return false;
  b.source = BindingSource::Key;
  b.code = code;
  b.axisSign = 1;
  b.sourceName = std::string(name);
  return true;
}

// The reverse of the two source parsers, working from source, code and sign rather than from
// sourceName. The left stick pushed left gives "leftx-", pushed right "leftx+", and a trigger
// gives its bare name. An input SDL has no name for gives an empty string.
std::string SourceFileName(const InputBinding& b) {
  switch (b.source) {
    case BindingSource::Key: return KeyNameOf(b.code);
    case BindingSource::GamepadButton: {
      const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b.code));
      return name ? name : "";
    }
    case BindingSource::GamepadAxis: {
      const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(b.code));
      if (!name) return "";
      const bool trigger = b.code == SDL_CONTROLLER_AXIS_TRIGGERLEFT || b.code == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      return std::string(name) + (trigger ? "" : b.axisSign < 0 ? "-" : "+");
    }
    case BindingSource::MouseButton: return "";
  }
  return "";
}

// Nothing is returned until the whole document has passed, so a caller never gets half a set of
// bindings.
Result<InputBindings> InputBindings::Parse(std::string_view text, std::string_view file) {
  Result<json> parsed = ParseJson(text);
  if (!parsed) return Fail("{}: {}", file, parsed.error());
  const json& doc = *parsed;
  if (!doc.is_object()) return Fail("{}: the bindings are an object with a \"bindings\" array", file);
  InputBindings out;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() == "bindings") continue;
    if (it.key() == "axisThreshold") {
      // The type is tested first because reading a string as a double would throw. Both ends are
      // excluded: 0.5 passes, 0 and 1 do not.
      if (!it->is_number() || !(it->get<double>() > 0 && it->get<double>() < 1))
        return Fail("{}: \"axisThreshold\" must be a number between 0 and 1", file);
      out.axisThreshold = it->get<float>();
      continue;
    }
    // Unknown keys are errors, so a misspelled "axisThreshold" is reported instead of silently
    // leaving the default in force.
    return Fail("{}: unknown key \"{}\"", file, it.key());
  }
  auto list = doc.find("bindings");
  if (list == doc.end() || !list->is_array()) return Fail("{}: \"bindings\" must be an array", file);

  for (size_t i = 0; i < list->size(); ++i) {
    const json& e = (*list)[i];
    if (!e.is_object()) return Fail("{}: binding {}: must be an object", file, i);
    InputBinding b;
    // Counting catches a missing source as well as a doubled one: an entry with both "key" and
    // "mouse" reaches 2 and is refused below.
    int sources = 0, targets = 0;
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& key = it.key();
      if (key != "key" && key != "mouse" && key != "gamepad" && key != "control" && key != "pressKey")
        return Fail("{}: binding {}: unknown field \"{}\"", file, i, key);
      if (!it->is_string() || it->get<std::string>().empty())
        return Fail("{}: binding {}, field \"{}\": must be a non-empty string", file, i, key);
      const std::string value = it->get<std::string>();
      if (key == "key") {
        ++sources;
        if (!ParseKeySource(value, b)) return Fail("{}: binding {}, field \"key\": \"{}\" is not a key name", file, i, value);
      } else if (key == "mouse") {
        ++sources;
        b.source = BindingSource::MouseButton;
        b.code = MouseButtonFromName(value);
        if (b.code < 0)
          return Fail("{}: binding {}, field \"mouse\": \"{}\" is not left, right or middle", file, i, value);
        b.sourceName = "mouse " + value;
      } else if (key == "gamepad") {
        ++sources;
        if (!ParseGamepadSource(value, b))
          return Fail("{}: binding {}, field \"gamepad\": \"{}\" is not a gamepad button or axis", file, i, value);
      } else if (key == "control") {
        ++targets;
        b.control = value;
      } else {
        // The field check above lets five names through and four are handled already, so this can
        // only be "pressKey".
        ++targets;
        b.pressKey = KeyCodeFromName(value);
        if (b.pressKey == KeyCode::None)
          return Fail("{}: binding {}, field \"pressKey\": \"{}\" is not a key name", file, i, value);
      }
    }
    if (sources != 1) return Fail("{}: binding {}: needs exactly one of \"key\", \"mouse\", \"gamepad\"", file, i);
    if (targets != 1) return Fail("{}: binding {}: needs exactly one of \"control\", \"pressKey\"", file, i);
    // This waits until the loop is over, when the source is known whatever order the fields came
    // in. Keeping keys and mouse buttons from acting as keys also means one key press cannot set
    // off a chain of others.
    if (b.pressKey && b.source != BindingSource::GamepadButton && b.source != BindingSource::GamepadAxis)
      return Fail("{}: binding {}, field \"pressKey\": only gamepad inputs can act as keys", file, i);
    out.bindings.push_back(std::move(b));
  }
  return out;
}

Result<InputBindings> InputBindings::Load(std::string_view assetName) {
  Result<std::filesystem::path> path = Paths::DataAssetPath(assetName);
  if (!path) return Failure{path.error()};
  Result<std::string> text = ReadTextFile(*path);
  if (!text) return Failure{text.error()};
  // The resolved path goes along as the file name, so parse errors point at the file that was
  // really read.
  return Parse(*text, path->string());
}

}  // namespace tb
