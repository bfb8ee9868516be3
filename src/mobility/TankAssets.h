#pragma once
// The generated meshes and materials of the tanks, registered in the asset library by name so
// templates can name them. Registration is lazy (generators run on first lookup) and happens
// once when the program starts; Register() may be called again after the library was cleared.
//
// Mesh frames: x right, y up, z forward, metres. Wheels spin about their y axis (the axle), so
// the x half-extent of a wheel's bounds is its radius. The barrel runs along +z from its node.
#include <string_view>

namespace tb {

class TankAssets {
 public:
  // Medium tank meshes.
  static constexpr std::string_view kHull = "MediumTank_Hull";
  static constexpr std::string_view kTurret = "MediumTank_Turret";
  static constexpr std::string_view kMantlet = "MediumTank_Mantlet";
  static constexpr std::string_view kBarrel = "MediumTank_Barrel";
  static constexpr std::string_view kRoadWheel = "MediumTank_RoadWheel";      // radius 0.40
  static constexpr std::string_view kSprocket = "MediumTank_Sprocket";        // pitch radius 0.33, teeth to 0.37
  static constexpr std::string_view kIdler = "MediumTank_Idler";              // radius 0.32
  static constexpr std::string_view kSupportRoller = "MediumTank_SupportRoller";  // radius 0.10
  // Materials.
  static constexpr std::string_view kCamoGreen = "Tank_Camo_Green";
  static constexpr std::string_view kCamoDesert = "Tank_Camo_Desert";
  static constexpr std::string_view kSteel = "Tank_Steel";
  static constexpr std::string_view kRubber = "Tank_Rubber";
  static constexpr std::string_view kTrack = "Tank_Track";
  // Light tank meshes: a low hull (4.7 m), a small turret and a long thin gun (4.6 m barrel).
  // Its running gear uses the medium tank's wheel meshes.
  static constexpr std::string_view kLightHull = "LightTank_Hull";
  static constexpr std::string_view kLightTurret = "LightTank_Turret";
  static constexpr std::string_view kLightMantlet = "LightTank_Mantlet";
  static constexpr std::string_view kLightBarrel = "LightTank_Barrel";
  // Heavy tank meshes: a big boxy hull (7 m), a wide turret and a thick gun with a large
  // muzzle brake (4.7 m barrel). Its running gear uses the medium tank's wheel meshes.
  static constexpr std::string_view kHeavyHull = "HeavyTank_Hull";
  static constexpr std::string_view kHeavyTurret = "HeavyTank_Turret";
  static constexpr std::string_view kHeavyMantlet = "HeavyTank_Mantlet";
  static constexpr std::string_view kHeavyBarrel = "HeavyTank_Barrel";

  // Adds every generator above that the library does not hold yet.
  static void Register();
  // The light and heavy meshes alone (Register adds them too).
  static void RegisterLightAndHeavy();
};

}  // namespace tb
