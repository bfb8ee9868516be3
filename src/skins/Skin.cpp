/*
 * Resolves a skin's material by name, registering the skin materials with the library before the
 * search so that their names can be found. An empty name returns before the library is touched.
 */
#include "skins/Skin.h"

#include "platform/render/AssetLibrary.h"
#include "skins/SkinMaterials.h"

namespace tb {

MaterialPtr Skin::material() const {
  if (skinMaterial.empty()) return nullptr;
  AssetLibrary& library = AssetLibrary::Instance();
  RegisterSkinMaterials(library);
  return library.FindMaterial(skinMaterial);
}

void Skin::VisitFields(FieldVisitor& v) {
  v.Field("skinMaterial", skinMaterial);
  v.Field("materialIndex", materialIndex);
  v.Field("skinName", skinName);
  v.Field("isOpened", isOpened);
}

}  // namespace tb
