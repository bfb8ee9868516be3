#pragma once
// The authored skin catalogue as a data asset in assets/resources (default "SkinCatalogue"):
//   {"containers": [{"containerName": "MediumTank", "currentSkinIndex": 0, "skins": [
//       {"skinName": "FactoryGreen", "skinMaterial": "Skin_FactoryGreen", "materialIndex": 0,
//        "isOpened": true}, ...]}, ...]}
// Each container is read through SkinsContainer's field declaration (and each skin through
// Skin's), so the asset takes exactly the fields a model's PrefabSkins takes in a scene.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/json/Result.h"
#include "skins/SkinsContainer.h"

namespace tb {

class SkinCatalogueAsset {
 public:
  static constexpr std::string_view kDefaultName = "SkinCatalogue";

  // Reads the asset. A missing or unreadable file, text that is not JSON, a member the records do
  // not declare and a value of the wrong kind are errors naming the file and the field (for
  // example "containers[1].skins[2].isOpened"); nothing of a failed read is returned.
  static Result<std::vector<std::shared_ptr<SkinsContainer>>> Load(std::string_view assetName = kDefaultName);
  // The same from text; file names the source in errors.
  static Result<std::vector<std::shared_ptr<SkinsContainer>>> Parse(std::string_view text, std::string_view file);
};

}  // namespace tb
