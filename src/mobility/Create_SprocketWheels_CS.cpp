/*
 * Exposes the sprocket or idler settings to field visitors and has RunningGearBuilder make the two
 * wheels from them when the object awakes.
 */
#include "mobility/Create_SprocketWheels_CS.h"

#include "mobility/RunningGearBuilder.h"

namespace tb {

TB_DEFINE_COMPONENT(Create_SprocketWheels_CS)

void Create_SprocketWheels_CS::VisitFields(FieldVisitor& v) {
  v.Field("useArm", useArm);
  v.Field("armDistance", armDistance);
  v.Field("armLength", armLength);
  v.Field("armAngle", armAngle);
  v.Field("armMesh_L", armMesh_L);
  v.Field("armMesh_R", armMesh_R);
  v.Field("armMaterial", armMaterial);
  v.Field("armMaterialsNum", armMaterialsNum);
  v.Field("armMaterials", armMaterials);
  v.Field("wheelDistance", wheelDistance);
  v.Field("wheelMass", wheelMass);
  v.Field("wheelRadius", wheelRadius);
  v.Field("wheelFriction", wheelFriction);
  v.Field("wheelMesh", wheelMesh);
  v.Field("wheelMaterial", wheelMaterial);
  v.Field("wheelMaterialsNum", wheelMaterialsNum);
  v.Field("wheelMaterials", wheelMaterials);
  v.Field("radiusOffset", radiusOffset);
  v.Field("hasChanged", hasChanged);
}

// Any child at all stops the build, so a copied group does not get a second pair of wheels. The
// builder adds its wheels as children, which makes this test hold afterwards.
void Create_SprocketWheels_CS::Awake() {
  if (transform().childCount() == 0) RunningGearBuilder::BuildSprocketWheels(*this);
}

}  // namespace tb
