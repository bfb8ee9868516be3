#pragma once
// The generated materials of breakable scenery (fences, crates and their debris), registered in
// the asset library by name when the program starts so templates can name them. Register() adds
// what the library does not hold yet and may be called again after the library was cleared.
#include <string_view>

namespace tb {

class SceneryAssets {
 public:
  static constexpr std::string_view kFenceWood = "Scenery_Fence_Wood";  // weathered grey-brown planks
  static constexpr std::string_view kCrateWood = "Scenery_Crate_Wood";  // yellow-brown boards
  static constexpr std::string_view kCrateFrame = "Scenery_Crate_Frame";  // darker edging

  static void Register();
};

}  // namespace tb
