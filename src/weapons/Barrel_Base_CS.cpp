#include "weapons/Barrel_Base_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Barrel_Base_CS)

void Barrel_Base_CS::VisitFields(FieldVisitor& v) {
  v.Field("partMesh", partMesh);
  v.Field("collidersNum", collidersNum);
  v.Field("collidersMesh", collidersMesh);
  v.Field("materialsNum", materialsNum);
  v.Field("materials", materials);
  v.Field("offsetX", offsetX);
  v.Field("offsetY", offsetY);
  v.Field("offsetZ", offsetZ);
  v.Field("hasChanged", hasChanged);
}

void Barrel_Base_CS::Start() { Destroy(this); }

}  // namespace tb
