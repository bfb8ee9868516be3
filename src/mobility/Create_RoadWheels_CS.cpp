/*
 * Exposes the road-wheel settings to field visitors and starts the build of the group. Awake hands
 * the component itself to RunningGearBuilder, which reads the settings and adds arms and wheels as
 * children of the group.
 */
#include "mobility/Create_RoadWheels_CS.h"

#include "mobility/RunningGearBuilder.h"

namespace tb {

TB_DEFINE_COMPONENT(Create_RoadWheels_CS)

void Create_RoadWheels_CS::VisitFields(FieldVisitor& v) {
  v.Field("susDistance", susDistance);
  v.Field("num", num);
  v.Field("spacing", spacing);
  v.Field("susLength", susLength);
  v.Field("susAngle", susAngle);
  v.Field("susMass", susMass);
  v.Field("susSpring", susSpring);
  v.Field("susDamper", susDamper);
  v.Field("susTarget", susTarget);
  v.Field("susForwardLimit", susForwardLimit);
  v.Field("susBackwardLimit", susBackwardLimit);
  v.Field("susMesh_L", susMesh_L);
  v.Field("susMesh_R", susMesh_R);
  v.Field("susMaterial", susMaterial);
  v.Field("susMaterialsNum", susMaterialsNum);
  v.Field("susMaterials", susMaterials);
  v.Field("reinforceRadius", reinforceRadius);
  v.Field("wheelDistance", wheelDistance);
  v.Field("wheelMass", wheelMass);
  v.Field("wheelRadius", wheelRadius);
  v.Field("wheelFriction", wheelFriction);
  v.Field("wheelMesh", wheelMesh);
  v.Field("wheelMaterial", wheelMaterial);
  v.Field("wheelMaterialsNum", wheelMaterialsNum);
  v.Field("wheelMaterials", wheelMaterials);
  v.Field("armBodies", armBodies);
  v.Field("hasChanged", hasChanged);
}

// The settings must hold their final values by now, since they are read once, during this call.
// Existing children count as a finished group, so a changed setting does not alter them.
void Create_RoadWheels_CS::Awake() {
  if (transform().childCount() == 0) RunningGearBuilder::BuildRoadWheels(*this);
}

}  // namespace tb
