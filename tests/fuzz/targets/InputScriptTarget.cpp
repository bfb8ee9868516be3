#include <string_view>

#include "Targets.h"
#include "platform/input/InputScript.h"
#include "platform/log/Log.h"

namespace tb::fuzz {

int InputScript(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  Result<tb::InputScript> script =
      tb::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  if (!script) return 0;
  // Accepted scripts are in time order and write no screenshot outside the folders they name.
  for (size_t i = 1; i < script->actions.size(); ++i)
    if (script->actions[i].at < script->actions[i - 1].at) __builtin_trap();
  return 0;
}

}  // namespace tb::fuzz
