#pragma once
// What the aiming control asks of the scene's AI headquarters (AI_Headquaters_CS): the tanks
// that take part in targeting, side by side, in their order of registration. The headquarters
// derives from this next to Component and publishes itself when it is created (the last one
// created is the scene's); the weapons subsystem, which the AI builds on, never links against it.
#include "platform/object/Component.h"

namespace tb {

class TankListLink {
 public:
  // Side 0 is the list of the player's side (friendlyTanksList), side 1 the enemy's
  // (hostileTanksList). Entries may have no hull; the index runs over all entries.
  virtual int Tank_Count(int side) const = 0;
  // The hull node (AI_Helper_CS.bodyTransform) of entry index of that side, or null.
  virtual Transform* Tank_Body(int side, int index) const = 0;

  // The published headquarters, or null when the scene has none (or it was removed).
  static TankListLink* Headquarters();
  // Called by the headquarters when it is created: owner is the component that implements link.
  static void Publish(Component& owner, TankListLink& link);

 protected:
  ~TankListLink() = default;

 private:
  static inline Ref<Component> owner_;
  static inline TankListLink* link_ = nullptr;
};

}  // namespace tb
