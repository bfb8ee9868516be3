/*
 * Copies the hub's references, registers the tank at start and withdraws it on removal;
 * Get_ID_Script has to run before Start, because the headquarters turns away a helper without a
 * hub and registration is not tried again.
 */
#include "ai/AI_Helper_CS.h"

#include "ai/AI_Control_CS.h"
#include "ai/AI_Headquaters_CS.h"
#include "core/ID_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(AI_Helper_CS, .messages = {TB_MESSAGE(AI_Helper_CS, Get_ID_Script)})

void AI_Helper_CS::VisitFields(FieldVisitor& v) { v.Field("visibilityUpperOffset", visibilityUpperOffset); }

void AI_Helper_CS::Start() { Send_Reference(); }

void AI_Helper_CS::Send_Reference() {
  if (AI_Headquaters_CS* hq = AI_Headquaters_CS::instance.get()) hq->Receive_Helpers(this);
}

void AI_Helper_CS::OnDestroy() {
  if (AI_Headquaters_CS* hq = AI_Headquaters_CS::instance.get()) hq->Remove_From_List(this);
}

void AI_Helper_CS::Get_ID_Script(ID_Control_CS* hub) {
  if (!hub) return;
  idScript = hub;
  bodyTransform = hub->bodyTransform;
  aiScript = hub->aiScript;
}

}  // namespace tb
