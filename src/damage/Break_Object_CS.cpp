/*
 * Breaks scenery through one delayed routine: the trigger event starts it, and isLiving keeps it
 * from being started again.
 */
#include "damage/Break_Object_CS.h"

#include "platform/physics/Collider.h"
#include "platform/scenes/Prefabs.h"

namespace tb {

TB_DEFINE_COMPONENT(Break_Object_CS, .routines = {TB_ROUTINE(Break_Object_CS, Broken)})

void Break_Object_CS::VisitFields(FieldVisitor& v) {
  v.Field("brokenPrefab", brokenPrefab);
  v.Field("lagTime", lagTime);
  v.Field("isLiving", isLiving);
}

void Break_Object_CS::Awake() { thisTransform = &transform(); }

void Break_Object_CS::OnTriggerEnter(Collider& other) {
  // isLiving is also a stored field, so an object loaded with false never breaks.
  if (!isLiving || other.isTrigger()) return;
  StartRoutine(Broken());
}

Routine Break_Object_CS::Broken() {
  // Cleared before the wait, so further contacts during lagTime start no second break.
  isLiving = false;
  co_await WaitForSeconds(lagTime);
  // The pose is read after the wait, so the broken version appears where the object is by then.
  if (brokenPrefab) Instantiate(brokenPrefab, transform().position(), transform().rotation());
  Destroy(&gameObject());
}

}  // namespace tb
