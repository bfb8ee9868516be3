/*
 * Parses the bytes as a layout setup and, when they are accepted, writes it to JSON and parses
 * that again. A round trip that fails or changes the number, order or keys of the layouts traps,
 * which a fuzzer reports as a crash.
 */
#include <string_view>

#include "Targets.h"
#include "layout_editor/LayoutSetupData.h"
#include "platform/log/Log.h"

namespace tb::fuzz {

int LayoutSetup(const uint8_t* data, size_t size) {
  log::SetEchoToStderr(false);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<LayoutSetupData> setup = LayoutSetupData::LoadSetupFromJson(text);
  if (!setup) return 0;
  // What was accepted is written back and reads back with the same keys and placements.
  Result<std::string> json = setup->ToJson();
  if (!json) __builtin_trap();
  Result<LayoutSetupData> again = LayoutSetupData::LoadSetupFromJson(*json);
  if (!again || again->Layouts.size() != setup->Layouts.size()) __builtin_trap();
  for (size_t i = 0; i < setup->Layouts.size(); ++i) {
    const auto& a = setup->Layouts[i];
    const auto& b = again->Layouts[i];
    // For Data only its presence is compared, not the values in it.
    if (a.Key != b.Key || bool(a.Data) != bool(b.Data)) __builtin_trap();
  }
  return 0;
}

}  // namespace tb::fuzz
