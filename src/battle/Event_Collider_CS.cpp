/*
 * Catches tanks of one side at a trigger zone and charges the losses to a side set separately.
 * Start prepares the object as a trigger; each entry then passes the layer, tag and side checks
 * before the score changes.
 */
#include "battle/Event_Collider_CS.h"

#include "battle/Score_Manager_CS.h"
#include "core/ID_Control_CS.h"
#include "core/Layer_Settings_CS.h"
#include "core/Tags.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace tb {

TB_DEFINE_COMPONENT(Event_Collider_CS)

void Event_Collider_CS::VisitFields(FieldVisitor& v) {
  v.Field("detectedRelationship", detectedRelationship);
  v.Field("targetRelationship", targetRelationship);
  v.Field("penaltyKilledCount", penaltyKilledCount);
  v.Field("isVisible", isVisible);
}

void Event_Collider_CS::Start() {
  gameObject().SetLayer(kZoneLayer);
  for (Collider* collider : gameObject().GetComponents<Collider>()) collider->SetIsTrigger(true);
  if (MeshRenderer* renderer = GetComponent<MeshRenderer>()) renderer->SetEnabled(isVisible);
}

void Event_Collider_CS::OnTriggerEnter(Collider& other) {
  if (other.gameObject().layer() != Layer_Settings_CS::Body_Layer) return;
  GameObject& root = other.transform().root().gameObject();
  // The tag set at the end makes the penalty count once per tank, even if its hull enters again or
  // has several colliders.
  if (root.CompareTag(tags::Finish)) return;
  const ID_Control_CS* hub = root.GetComponent<ID_Control_CS>();
  if (!hub || hub->relationship != detectedRelationship) return;
  if (Score_Manager_CS* score = Score_Manager_CS::instance.get())
    score->Update_Total_Killed(targetRelationship, penaltyKilledCount);
  // Done without a score manager too, so the tank still leaves the battle.
  root.SetTag(std::string(tags::Finish));
}

}  // namespace tb
