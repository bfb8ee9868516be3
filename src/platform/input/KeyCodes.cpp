/*
 * Translates key names to SDL key codes and back, lower-casing SDL's names on the way out.
 */
#include "platform/input/KeyCodes.h"

#include <SDL2/SDL_keyboard.h>

#include <cctype>

namespace tb {

int KeyCodeFromName(std::string_view name) {
  // SDL wants a terminated string; key names are short.
  char buffer[64];
  // A name of 64 characters is refused too, because the terminator needs the last byte.
  if (name.empty() || name.size() >= sizeof buffer) return KeyCode::None;
  name.copy(buffer, name.size());
  buffer[name.size()] = '\0';
  return static_cast<int>(SDL_GetKeyFromName(buffer));
}

std::string KeyNameOf(int keyCode) {
  std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(keyCode));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace tb
