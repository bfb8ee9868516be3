/*
 * Pairs a plain link pointer with a Ref to its owner, whose state decides whether the pointer may
 * be used.
 */
#include "damage/ScoreLink.h"

namespace tb {

ScoreLink* ScoreLink::Manager() {
  Component* owner = owner_.get();
  return owner && !owner->isDestroyed() ? link_ : nullptr;
}

void ScoreLink::Publish(Component& owner, ScoreLink& link) {
  owner_ = &owner;
  link_ = &link;
}

}  // namespace tb
