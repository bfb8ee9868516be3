#pragma once
// The generated meshes and materials of the battlefields (houses, walls, the ground's material),
// registered in the asset library by name when the program starts, like TankAssets.
//
// Frames: x right, y up, z forward, metres; every building stands on y = 0 centred on its node.
#include <string_view>

namespace tb {

class BattlefieldAssets {
 public:
  static constexpr std::string_view kHouse = "Battlefield_House";  // 8 x 6 m, walls 4 m, roof to 6.5 m
  static constexpr std::string_view kBarn = "Battlefield_Barn";    // 12 x 8 m, walls 5 m, roof to 8 m
  static constexpr std::string_view kWall = "Battlefield_Wall";    // 12 m long, 2 m high, 0.5 m thick
  static constexpr std::string_view kGround = "Battlefield_Ground";
  static constexpr std::string_view kPlaster = "Battlefield_Plaster";
  static constexpr std::string_view kBrick = "Battlefield_Brick";
  static constexpr std::string_view kConcrete = "Battlefield_Concrete";
  static constexpr std::string_view kRoof = "Battlefield_Roof";
  static constexpr std::string_view kWindow = "Battlefield_Window";

  // Adds every generator above that the library does not hold yet.
  static void Register();
};

}  // namespace tb
