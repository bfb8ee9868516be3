#pragma once
// The player's own keys and gamepad buttons for the actions of the desktop bindings. An action is
// one target of the bindings (an on-screen control, or a key that a gamepad input acts as), in the
// order the bindings first name it; its key is its first key binding and its gamepad input its
// first gamepad button or trigger binding (an action without one gets one when the player picks
// it). The other bindings of an action (a second key, a stick direction, a mouse button) stay.
//
// The choices are kept in the key-value store as strings, "binding.key.<action>" and
// "binding.pad.<action>", holding the names the bindings file uses ("g", "left ctrl", "x",
// "righttrigger"); only choices that differ from the data asset are stored, and each change is
// written in one transaction. A stored value that is not a string, names no key or gamepad input,
// names a key the game keeps for itself or one another action already uses is skipped with a
// warning naming the store key, and the action keeps its default.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputBindings.h"

namespace tb {

class InputSystem;
class KeyValueStore;

enum class BindingColumn { Key, Gamepad };

struct BindingAction {
  std::string id;        // the control's name, or "press_<key>" for a key a gamepad input acts as
  std::string labelKey;  // language key of its name: "controls." + id in lower case
  int keyIndex = -1;     // into the bindings: its key (or, without one, mouse button) binding; -1 none
  int padIndex = -1;     // its gamepad button or trigger binding; -1 none
  int pressKey = 0;      // "press_" actions: the key the game reads, which stays bound as well
};

class ControlBindings {
 public:
  static constexpr std::string_view kKeyPrefix = "binding.key.";
  static constexpr std::string_view kPadPrefix = "binding.pad.";
  // Keys the game reads itself: quit (and cancel), lock cycling (Shift turns it back), the layout editor.
  static constexpr std::string_view kReservedKeys[] = {"escape", "tab", "left shift", "right shift", "o"};

  static std::vector<BindingAction> ActionsOf(const InputBindings& bindings);
  static std::string StoreKey(const BindingAction& action, BindingColumn column);

  // defaults with the stored choices applied (see above for what is skipped).
  static InputBindings WithStored(const InputBindings& defaults, const KeyValueStore& store);
  // Applies the stored choices to the input system's asset bindings (at the program's start).
  static void ApplyStored(InputSystem& input, const KeyValueStore& store);

  // Why source cannot serve action's column in bindings: "" when it can, else the label key of
  // the action already using it, or "reserved" for the game's own keys.
  static std::string Refusal(const InputBindings& bindings, const BindingAction& action, BindingColumn column,
                             const InputBinding& source);
  static constexpr std::string_view kReserved = "reserved";
  // Gives action's column the source (a Key source for the key column; a gamepad button or axis
  // for the gamepad one). action must come from ActionsOf(bindings); it is updated.
  static void Set(InputBindings& bindings, BindingAction& action, BindingColumn column, const InputBinding& source);
  // Writes the choices of current that differ from defaults and removes the others, in one
  // transaction. False when it did not reach the disk (the store logs why).
  static bool Save(const InputBindings& defaults, const InputBindings& current, KeyValueStore& store);
  // Removes every stored choice, in one transaction.
  static bool Reset(const InputBindings& defaults, KeyValueStore& store);

  // What a cell shows for a key or gamepad source: "F", "Left Ctrl", "A", "RT", "D-pad ↑"
  // (empty for mouse buttons, which the caller names in the player's language).
  static std::string DisplayName(const InputBinding& source);
};

}  // namespace tb
