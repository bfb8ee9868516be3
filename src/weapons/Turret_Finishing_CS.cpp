/*
 * Turns three sibling parts into a chain by finding each under its exact name and reparenting from
 * the innermost link outwards, all or nothing.
 */
#include "weapons/Turret_Finishing_CS.h"

#include <string_view>

#include "platform/log/Log.h"

namespace tb {

TB_DEFINE_COMPONENT(Turret_Finishing_CS)

namespace {
// Only direct children count, so in a hierarchy that is already nested the inner parts come back
// null.
Transform* DirectChild(const Transform& parent, std::string_view name) {
  for (Transform* child : parent.children())
    if (child->gameObject().name() == name) return child;
  return nullptr;
}
}  // namespace

void Turret_Finishing_CS::Awake() {
  Transform* turret = DirectChild(transform(), "Turret_Base");
  Transform* cannon = DirectChild(transform(), "Cannon_Base");
  Transform* barrel = DirectChild(transform(), "Barrel_Base");
  if (turret && cannon && barrel) {
    barrel->SetParent(cannon, true);
    cannon->SetParent(turret, true);
  } else {
    log::Error("'Turret_Finishing_CS' could not change the hierarchy of the turret.");
    log::Warning("Make sure the names of 'Turret_Base', 'Cannon_Base' and 'Barrel_Base'.");
  }
  Destroy(this);
}

}  // namespace tb
