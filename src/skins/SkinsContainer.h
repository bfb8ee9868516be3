#pragma once
// The skins of one skinnable model, which of them the player owns and which one is worn.
// Authored on the model (PrefabSkins); the skin catalogue holds the very same container objects
// (shared), so a change made through the catalogue is seen by every holder.
#include <string>
#include <vector>

#include "platform/object/FieldVisitor.h"
#include "skins/Skin.h"

namespace tb {

class SkinsContainer {
 public:
  // Per-scene values: the skins in shop order, the container's key, and the position of the
  // worn skin (the authored value is the initial choice).
  std::vector<Skin> skins;
  std::string containerName;
  int currentSkinIndex = 0;

  // The worn skin: skins[currentSkinIndex], or null when that is not a position of skins (the
  // container has no worn skin). Valid until skins changes.
  Skin* CurrentSkin() { return HasIndex(currentSkinIndex) ? &skins[size_t(currentSkinIndex)] : nullptr; }
  const Skin* CurrentSkin() const { return HasIndex(currentSkinIndex) ? &skins[size_t(currentSkinIndex)] : nullptr; }

  // Makes skins[index] the worn skin (the index is kept even when it is out of range: then no
  // skin is worn).
  void SetCurrentSkin(int index) { currentSkinIndex = index; }
  // Every skin not owned, then the first one owned and worn.
  void Clear();

  void VisitFields(FieldVisitor& v);

 private:
  bool HasIndex(int i) const { return i >= 0 && size_t(i) < skins.size(); }
};

}  // namespace tb
