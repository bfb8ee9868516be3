/*
 * Translates between the flat list of input bindings and the per-action choices a player can
 * change, and keeps those choices in the key-value store. ActionsOf groups the list into actions
 * whose indexes point back into it; Refusal tests a proposed source against that list and Set
 * writes it in. Loading goes through WithStored, which replays the stored choices over the
 * defaults and drops those that cannot stand, while Save stores only what differs from the
 * defaults.
 */
#include "battle/ControlBindings.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/input/InputSystem.h"
#include "platform/input/KeyCodes.h"
#include "platform/log/Log.h"
#include "platform/storage/KeyValueStore.h"

namespace tb {
namespace {

// The id groups bindings into actions and is also the tail of the store key, so changing how it is
// formed would cut players off from their saved choices.
std::string TargetId(const InputBinding& b) {
  if (!b.control.empty()) return b.control;
  return "press_" + KeyNameOf(b.pressKey);
}

bool SameTarget(const InputBinding& a, const InputBinding& b) {
  return a.control == b.control && a.pressKey == b.pressKey;
}

bool IsPadSource(BindingSource s) { return s == BindingSource::GamepadButton || s == BindingSource::GamepadAxis; }

// The sign counts only for axes: the two directions of one stick axis share a code but are
// different sources.
bool SameSource(const InputBinding& a, const InputBinding& b) {
  return a.source == b.source && a.code == b.code && (a.source != BindingSource::GamepadAxis || a.axisSign == b.axisSign);
}

bool IsReserved(const InputBinding& source) {
  if (source.source != BindingSource::Key) return false;
  return std::any_of(std::begin(ControlBindings::kReservedKeys), std::end(ControlBindings::kReservedKeys),
                     [&](std::string_view name) { return KeyCodeFromName(name) == source.code; });
}

template <class List> auto FindAction(List& actions, std::string_view id) {
  return std::find_if(actions.begin(), actions.end(), [&](const BindingAction& a) { return a.id == id; });
}

// Returns a reference so that Set can point the column at another binding.
int& IndexOf(BindingAction& action, BindingColumn column) {
  return column == BindingColumn::Key ? action.keyIndex : action.padIndex;
}
int IndexOf(const BindingAction& action, BindingColumn column) {
  return column == BindingColumn::Key ? action.keyIndex : action.padIndex;
}

// The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "left ctrl" -> "Left Ctrl".
std::string Capitalized(std::string s) {
  bool start = true;
  for (char& c : s) {
    if (start) c = char(std::toupper(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return s;
}

// A stored value as a warning quotes it: long ones cut short.
std::string Quoted(std::string_view value) {
  // A value of 40 bytes is quoted whole; one of 41 shows its first 40 and its size.
  constexpr size_t kLongest = 40;
  if (value.size() <= kLongest) return std::string(value);
  return fmt::format("{}... ({} bytes)", value.substr(0, kLongest), value.size());
}

}  // namespace

// Makes one action for each distinct target, in order of first appearance. keyIndex and padIndex
// are positions in bindings.bindings, with -1 for none, so they hold only while that list keeps
// its order; appending is harmless. If an action has a mouse button at 0 and keys at 3 and 5,
// keyIndex goes from 0 to 3 and stays there.
std::vector<BindingAction> ControlBindings::ActionsOf(const InputBindings& bindings) {
  std::vector<BindingAction> actions;
  for (size_t i = 0; i < bindings.bindings.size(); ++i) {
    const InputBinding& b = bindings.bindings[i];
    const std::string id = TargetId(b);
    auto it = FindAction(actions, id);
    if (it == actions.end()) {
      actions.push_back({id, "controls." + Lower(id), -1, -1, b.control.empty() ? b.pressKey : 0});
      it = actions.end() - 1;
    }
    const int index = int(i);
    if (b.source == BindingSource::Key) {
      // A key wins over a mouse button named before it.
      if (it->keyIndex < 0 || bindings.bindings[size_t(it->keyIndex)].source == BindingSource::MouseButton)
        it->keyIndex = index;
    } else if (b.source == BindingSource::MouseButton) {
      if (it->keyIndex < 0) it->keyIndex = index;
    } else if (it->padIndex < 0) {
      // Stick directions drive; the column holds buttons and triggers.
      const bool stick = b.source == BindingSource::GamepadAxis && SourceFileName(b).find_first_of("+-") != std::string::npos;
      // An action with nothing but stick directions keeps padIndex -1, so a button chosen for it
      // later is added beside the stick.
      if (!stick) it->padIndex = index;
    }
  }
  return actions;
}

std::string ControlBindings::StoreKey(const BindingAction& action, BindingColumn column) {
  return std::string(column == BindingColumn::Key ? kKeyPrefix : kPadPrefix) + action.id;
}

// Returns an empty string when the source may be used, otherwise a text key: the reserved notice,
// or the label of the action that holds the source.
std::string ControlBindings::Refusal(const InputBindings& bindings, const BindingAction& action, BindingColumn column,
                                     const InputBinding& source) {
  if (column == BindingColumn::Key && IsReserved(source)) return std::string(kReserved);
  const int own = IndexOf(action, column);
  const InputBinding* mine = own >= 0 ? &bindings.bindings[size_t(own)] : nullptr;
  for (const InputBinding& b : bindings.bindings) {
    if (!SameSource(b, source)) continue;
    // The action's own bindings are no conflict, so choosing the source it already has is allowed.
    // With nothing in this column yet, the target is recognised by its id instead.
    if (mine ? SameTarget(b, *mine) : TargetId(b) == action.id) continue;
    return "controls." + Lower(TargetId(b));
  }
  return "";
}

void ControlBindings::Set(InputBindings& bindings, BindingAction& action, BindingColumn column,
                          const InputBinding& source) {
  int& index = IndexOf(action, column);
  // A mouse button in the key column is not overwritten; the key is appended and the column then
  // points to the key, as ActionsOf would also choose.
  const bool replaceable = index >= 0 && (column == BindingColumn::Gamepad ||
                                          bindings.bindings[size_t(index)].source == BindingSource::Key);
  if (replaceable) {
    InputBinding& b = bindings.bindings[size_t(index)];
    b.source = source.source;
    b.code = source.code;
    b.axisSign = source.axisSign;
    b.sourceName = source.sourceName;
    return;
  }
  // A new binding for the action's target (a mouse button it has stays as well).
  InputBinding added = source;
  const InputBinding* any = nullptr;
  for (const InputBinding& b : bindings.bindings)
    if (TargetId(b) == action.id) any = &b;
  // With no binding to copy the target from, nothing is changed.
  if (!any) return;
  // The source says only what is pressed; what it triggers comes from the action's existing
  // binding.
  added.control = any->control;
  added.pressKey = any->pressKey;
  bindings.bindings.push_back(std::move(added));
  index = int(bindings.bindings.size() - 1);
}

// Works in two stages: first it collects the stored choices that parse and are not reserved, then
// it applies them together and weeds out collisions. A rejected choice costs only itself; its
// column keeps the default.
InputBindings ControlBindings::WithStored(const InputBindings& defaults, const KeyValueStore& store) {
  struct Choice {
    std::string id;
    BindingColumn column;
    std::string key;
    InputBinding source;
  };
  std::vector<Choice> choices;
  // A marker no name can be: a stored int reads as it.
  constexpr std::string_view kNotString = "\x01";
  for (const BindingAction& action : ActionsOf(defaults)) {
    for (BindingColumn column : {BindingColumn::Key, BindingColumn::Gamepad}) {
      const std::string key = StoreKey(action, column);
      if (!store.HasKey(key)) continue;
      const std::string value = store.GetString(key, kNotString);
      if (value == kNotString) {
        log::Warning("controls: stored binding \"{}\" is not a name; the default is used", key);
        continue;
      }
      InputBinding source;
      const bool key_column = column == BindingColumn::Key;
      if (!(key_column ? ParseKeySource(value, source) : ParseGamepadSource(value, source))) {
        log::Warning("controls: stored binding \"{}\": \"{}\" is not a {}; the default is used", key, Quoted(value),
                     key_column ? "key name" : "gamepad button or axis");
        continue;
      }
      if (key_column && IsReserved(source)) {
        log::Warning("controls: stored binding \"{}\": \"{}\" is kept for the game itself; the default is used", key,
                     value);
        continue;
      }
      choices.push_back({action.id, column, key, source});
    }
  }
  // Two actions on one source would press both: a choice that collides is dropped, and the rest
  // applied again from the defaults, until none collides.
  for (;;) {
    // Starting from fresh defaults lets a dropped choice fall back fully. Each pass that does not
    // return removes one choice, so the loop ends.
    InputBindings out = defaults;
    std::vector<BindingAction> actions = ActionsOf(out);
    for (const Choice& c : choices) {
      auto action = FindAction(actions, c.id);
      Set(out, *action, c.column, c.source);
    }
    // Collisions are checked only after all choices are set, so a swap works: with defaults F and
    // G, stored G and F do not clash. If two actions both store F, the earlier one is dropped, and
    // the later one too if F is the earlier one's default.
    auto collides = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) {
      const BindingAction& action = *FindAction(actions, c.id);
      return !Refusal(out, action, c.column, c.source).empty();
    });
    if (collides == choices.end()) return out;
    log::Warning("controls: stored binding \"{}\": \"{}\" is already used by another action; the default is used",
                 collides->key, SourceFileName(collides->source));
    choices.erase(collides);
  }
}

void ControlBindings::ApplyStored(InputSystem& input, const KeyValueStore& store) {
  // An empty asset list leaves the input system's bindings untouched.
  if (input.assetBindings().bindings.empty()) return;
  // Starts from the asset bindings, not the current ones, so a repeated call does not pile up
  // earlier choices.
  input.SetBindings(WithStored(input.assetBindings(), store));
}

// Returns true only if each store operation and the commit succeeded.
bool ControlBindings::Save(const InputBindings& defaults, const InputBindings& current, KeyValueStore& store) {
  const std::vector<BindingAction> base = ActionsOf(defaults);
  const std::vector<BindingAction> now = ActionsOf(current);
  KeyValueStore::Transaction transaction(store);
  bool ok = true;
  for (const BindingAction& action : now) {
    auto def = FindAction(base, action.id);
    for (BindingColumn column : {BindingColumn::Key, BindingColumn::Gamepad}) {
      const int index = IndexOf(action, column);
      const int defIndex = def == base.end() ? -1 : IndexOf(*def, column);
      const std::string key = StoreKey(action, column);
      const std::string value = index >= 0 ? SourceFileName(current.bindings[size_t(index)]) : "";
      const std::string original = defIndex >= 0 ? SourceFileName(defaults.bindings[size_t(defIndex)]) : "";
      // A column back at its default loses its stored entry, so it follows the defaults again. An
      // empty name is not stored either.
      if (value == original || value.empty()) {
        if (store.HasKey(key)) ok = store.DeleteKey(key) && ok;
      } else {
        // The store call stands before ok, so one failure does not short-circuit the writes after
        // it.
        ok = store.SetString(key, value) && ok;
      }
    }
  }
  return transaction.Commit() && ok;
}

// Removes the entries of actions found in defaults; the bindings in use stay as they are until
// they are applied again.
bool ControlBindings::Reset(const InputBindings& defaults, KeyValueStore& store) {
  KeyValueStore::Transaction transaction(store);
  bool ok = true;
  for (const BindingAction& action : ActionsOf(defaults))
    for (BindingColumn column : {BindingColumn::Key, BindingColumn::Gamepad})
      if (const std::string key = StoreKey(action, column); store.HasKey(key)) ok = store.DeleteKey(key) && ok;
  return transaction.Commit() && ok;
}

// Gives the short label for a source. Mouse buttons yield an empty string, and pad names missing
// from the table are shown capitalized, as keys are.
std::string ControlBindings::DisplayName(const InputBinding& source) {
  if (source.source == BindingSource::MouseButton) return "";
  const std::string name = SourceFileName(source);
  static constexpr std::pair<std::string_view, std::string_view> kPadNames[] = {
      {"leftshoulder", "LB"},  {"rightshoulder", "RB"}, {"lefttrigger", "LT"},   {"righttrigger", "RT"},
      {"leftstick", "LS"},     {"rightstick", "RS"},    {"dpup", "D-pad \u2191"}, {"dpdown", "D-pad \u2193"},
      {"dpleft", "D-pad \u2190"}, {"dpright", "D-pad \u2192"}, {"leftx-", "LS \u2190"}, {"leftx+", "LS \u2192"},
      {"lefty-", "LS \u2191"},  {"lefty+", "LS \u2193"},  {"rightx-", "RS \u2190"}, {"rightx+", "RS \u2192"},
      {"righty-", "RS \u2191"}, {"righty+", "RS \u2193"}};
  if (IsPadSource(source.source))
    for (const auto& [file, shown] : kPadNames)
      if (name == file) return std::string(shown);
  return Capitalized(name);
}

}  // namespace tb
