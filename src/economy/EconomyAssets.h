#pragma once
// The generated look and sound of the money pickups, registered by name when the program starts
// so templates can name them. Register() adds what the registries do not hold yet and may be
// called again after they were cleared.
#include <string_view>

namespace tb {

class EconomyAssets {
 public:
  static constexpr std::string_view kCoinMesh = "Money_Coin";        // a 1.2 m coin facing z, rim then faces
  static constexpr std::string_view kCoinRim = "Money_Coin_Rim";     // polished gold
  static constexpr std::string_view kCoinFace = "Money_Coin_Face";   // gold that glows a little
  static constexpr std::string_view kGroundRing = "Money_Ring_Glow"; // additive golden ring (on a plane)
  static constexpr std::string_view kPickupClip = "coin_pickup";      // two bright bell notes, 0.6 s

  static void Register();
};

}  // namespace tb
