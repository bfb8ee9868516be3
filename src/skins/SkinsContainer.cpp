/*
 * Resets a container to its first skin and exposes its fields; with no skins, Clear leaves
 * currentSkinIndex as it was.
 */
#include "skins/SkinsContainer.h"

namespace tb {

void SkinsContainer::Clear() {
  for (Skin& s : skins) s.isOpened = false;
  if (skins.empty()) return;
  skins.front().isOpened = true;
  SetCurrentSkin(0);
}

void SkinsContainer::VisitFields(FieldVisitor& v) {
  v.Field("skins", skins);
  v.Field("containerName", containerName);
  v.Field("currentSkinIndex", currentSkinIndex);
}

}  // namespace tb
