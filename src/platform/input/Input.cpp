/*
 * Holds the one input state of the process and answers the static queries about keys, mouse
 * buttons, touches and control events from it. Queries by key name turn the name into a key code
 * and then search the frame's lists. The queries change nothing, so an answer is as fresh as the
 * last writes to the shared state, and Reset empties that state between owners.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/input/InputState.h"
#include "platform/input/KeyCodes.h"

namespace tb {
namespace detail {

void InputState::Reset() {
  slots.clear();
  touches.clear();
  keysHeld.clear();
  keysDown.clear();
  keysUp.clear();
  controlEvents.clear();
  mousePosition = {0, 0};
  mousePresent = false;
  mouseHeld = mouseDown = mouseUp = 0;
}

InputState& InputStateRef() {
  static InputState state;
  return state;
}

}  // namespace detail

namespace {
using detail::S;
// None is refused before the search, so a name that maps to no key reads as false.
bool Has(const std::vector<int>& keys, int code) {
  return code != KeyCode::None && std::find(keys.begin(), keys.end(), code) != keys.end();
}
// The range test comes first because shifting by a negative count or by 32 and more is undefined.
// With bits 5 (binary 101), buttons 0 and 2 read true and button 1 false.
bool Bit(uint32_t bits, int button) { return button >= 0 && button < 32 && (bits >> button) & 1u; }
}  // namespace

std::span<const Touch> Input::touches() { return S().touches; }

bool Input::GetKey(std::string_view name) { return GetKey(KeyCodeFromName(name)); }
bool Input::GetKeyDown(std::string_view name) { return GetKeyDown(KeyCodeFromName(name)); }
bool Input::GetKeyUp(std::string_view name) { return GetKeyUp(KeyCodeFromName(name)); }
bool Input::GetKey(int keyCode) { return Has(S().keysHeld, keyCode); }
bool Input::GetKeyDown(int keyCode) { return Has(S().keysDown, keyCode); }
bool Input::GetKeyUp(int keyCode) { return Has(S().keysUp, keyCode); }
bool Input::anyKeyDown() { return !S().keysDown.empty() || S().mouseDown != 0; }

bool Input::mousePresent() { return S().mousePresent; }
Vector2 Input::mousePosition() { return S().mousePosition; }
bool Input::GetMouseButton(int button) { return Bit(S().mouseHeld, button); }
bool Input::GetMouseButtonDown(int button) { return Bit(S().mouseDown, button); }
bool Input::GetMouseButtonUp(int button) { return Bit(S().mouseUp, button); }

std::span<const ControlEvent> Input::controlEvents() { return S().controlEvents; }

}  // namespace tb
