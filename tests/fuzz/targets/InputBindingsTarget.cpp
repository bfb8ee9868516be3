/*
 * Loads the fuzzed bytes as the InputBindings asset; accepted or refused, the input passes unless
 * the loader faults.
 */
#include "FuzzFolders.h"
#include "Targets.h"
#include "platform/input/InputBindings.h"
#include "platform/log/Log.h"

namespace tb::fuzz {

int InputBindings(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  WriteFuzzResource("InputBindings", data, size);
  (void)tb::InputBindings::Load("InputBindings");
  return 0;
}

}  // namespace tb::fuzz
