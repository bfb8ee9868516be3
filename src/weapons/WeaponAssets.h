#pragma once
// The generated materials of shells and gun effects, registered in the asset library by name
// when the program starts so templates can name them. Register() adds what the library does not
// hold yet and may be called again after the library was cleared.
#include <string_view>

namespace tb {

class WeaponAssets {
 public:
  static constexpr std::string_view kShellBody = "Shell_Body";        // dark steel of the shell
  static constexpr std::string_view kTracer = "Shell_Tracer";         // glowing orange-white streak, additive
  static constexpr std::string_view kMuzzleFlash = "Muzzle_Flash";    // short yellow burst, additive

  static void Register();
};

}  // namespace tb
