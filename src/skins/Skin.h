#pragma once
// One skin of a skinnable model: the material it paints into one material slot of the model's
// renderer. Authored (per-scene) as part of its model's container; isOpened starts as the
// authored ownership and is then run-time state restored from the save file.
#include <string>

#include "platform/object/FieldVisitor.h"
#include "platform/render/Material.h"

namespace tb {

struct Skin {
  // Asset library name of the material the skin paints.
  std::string skinMaterial;
  // Slot of the model renderer's material list that the skin replaces.
  int materialIndex = 0;
  // The skin's key, unique within its container.
  std::string skinName;
  // Owned by the player.
  bool isOpened = false;

  // The material named by skinMaterial; null when the name is empty or unknown (an unknown name
  // is logged by the asset library).
  MaterialPtr material() const;

  void VisitFields(FieldVisitor& v);
};

}  // namespace tb
