/*
 * Schedules the delayed destruction once in Awake, so no per-frame countdown is kept.
 */
#include "damage/Delete_Timer_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Delete_Timer_CS)

void Delete_Timer_CS::VisitFields(FieldVisitor& v) { v.Field("lifeTime", lifeTime); }

void Delete_Timer_CS::Awake() { Destroy(&gameObject(), lifeTime); }

}  // namespace tb
