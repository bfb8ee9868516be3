/*
 * Exposes the support-roller settings to field visitors and has RunningGearBuilder make the
 * rollers when the object awakes.
 */
#include "mobility/Create_SupportWheels_CS.h"

#include "mobility/RunningGearBuilder.h"

namespace tb {

TB_DEFINE_COMPONENT(Create_SupportWheels_CS)

void Create_SupportWheels_CS::VisitFields(FieldVisitor& v) {
  v.Field("wheelDistance", wheelDistance);
  v.Field("num", num);
  v.Field("spacing", spacing);
  v.Field("wheelMesh", wheelMesh);
  v.Field("wheelMaterial", wheelMaterial);
  v.Field("wheelMaterialsNum", wheelMaterialsNum);
  v.Field("wheelMaterials", wheelMaterials);
  v.Field("radiusOffset", radiusOffset);
  v.Field("hasChanged", hasChanged);
}

// A group that already has children is left as it is, so its rollers are not doubled.
void Create_SupportWheels_CS::Awake() {
  if (transform().childCount() == 0) RunningGearBuilder::BuildSupportWheels(*this);
}

}  // namespace tb
