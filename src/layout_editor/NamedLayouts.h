#pragma once
// Layouts of the on-screen controls the player saves under a name, switches between and
// deletes, kept beside the editor's own setup in the key-value store: the layout named N of the
// editor whose setup key is K is a layout setup (see LayoutSetupData) under setup key
// K + ".named." + N, and the names, in saving order, are a JSON list under setup key
// K + ".names". The editor's current setup stays where it was; the authored layout (Reset all)
// stays the default. Names are 1..32 bytes of UTF-8 text without control characters; at most
// kMaxLayouts are kept.
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"

namespace tb {

class bl_LayoutCustomizer;

class NamedLayouts {
 public:
  static constexpr size_t kMaxLayouts = 8;
  static constexpr size_t kMaxNameBytes = 32;

  // The saved names for the setup key, in saving order (empty when none or unreadable, logged).
  static std::vector<std::string> Names(std::string_view setupKey);
  // Stores the current placement and opacity of every control registered with the editor under
  // name (replacing a layout of that name). Fails for a bad name or when kMaxLayouts other
  // layouts exist.
  static Result<void> Save(bl_LayoutCustomizer& editor, std::string_view name);
  // Places every control as the named layout stores it (controls it does not hold go to their
  // authored placement); marks follow. As with Reset all, the editor stores it at its next Apply.
  static Result<void> SwitchTo(bl_LayoutCustomizer& editor, std::string_view name);
  // Removes the named layout and its name.
  static Result<void> Delete(std::string_view setupKey, std::string_view name);
  // Why a name cannot be used, or success.
  static Result<void> CheckName(std::string_view name);

  // The setup key under which the named layout is stored.
  static std::string SetupKeyFor(std::string_view setupKey, std::string_view name);
};

}  // namespace tb
