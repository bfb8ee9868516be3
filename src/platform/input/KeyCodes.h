#pragma once
// Keys are named as SDL names them, in lower case ("escape", "tab", "o", "space", "left ctrl",
// "up", "f12"), and coded by their SDL key codes: printable keys and a few others carry their
// ASCII code (Escape 27, Tab 9, Space 32, "a" 97), so the game may ask by either.
#include <string>
#include <string_view>

namespace tb {

namespace KeyCode {
inline constexpr int None = 0;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
}  // namespace KeyCode

// The key code of a key name (any case); 0 for names SDL does not know.
int KeyCodeFromName(std::string_view name);
// The lower-case name of a key code ("" for unknown codes).
std::string KeyNameOf(int keyCode);

}  // namespace tb
