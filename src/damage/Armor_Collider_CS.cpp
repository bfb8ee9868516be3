/*
 * Turns a modelled plate into an invisible hit box when it starts; damageMultiplier is only stored
 * here.
 */
#include "damage/Armor_Collider_CS.h"

#include "core/Layer_Settings_CS.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace tb {

TB_DEFINE_COMPONENT(Armor_Collider_CS)

void Armor_Collider_CS::VisitFields(FieldVisitor& v) { v.Field("damageMultiplier", damageMultiplier); }

void Armor_Collider_CS::Start() {
  gameObject().SetLayer(Layer_Settings_CS::Armor_Collider_Layer);
  // Only the drawing is switched off; the object and its collider stay active. Either component
  // may be missing, and its step is then skipped.
  if (MeshRenderer* renderer = GetComponent<MeshRenderer>()) renderer->SetEnabled(false);
  if (Collider* collider = GetComponent<Collider>()) collider->SetIsTrigger(false);
}

}  // namespace tb
