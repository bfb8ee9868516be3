/*
 * Stores the link beside a reference to its owner, because the plain link pointer cannot tell when
 * the owner is gone.
 */
#include "weapons/TankListLink.h"

namespace tb {

TankListLink* TankListLink::Headquarters() {
  Component* owner = owner_.get();
  return owner && !owner->isDestroyed() ? link_ : nullptr;
}

void TankListLink::Publish(Component& owner, TankListLink& link) {
  owner_ = &owner;
  link_ = &link;
}

}  // namespace tb
